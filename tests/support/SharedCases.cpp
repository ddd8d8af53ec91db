/*
 * Reads the shared table of stored hash choices, one row for each line of the form stored|number.
 */
#include "support/SharedCases.h"

#include <fstream>
#include <string>

namespace nachtwache::test {

std::vector<StoredChoice> StoredChoices() {
    std::ifstream table(std::string(TEST_DATA_DIR) + "/stored-choices.txt");
    std::vector<StoredChoice> rows;
    for (std::string line; std::getline(table, line);) {
        const auto separator = line.find('|');
        // Comment lines and lines without a bar are skipped, and a missing file gives no rows. A
        // stored part of "-" means nothing stored.
        if (line.starts_with('#') || separator == std::string::npos) {
            continue;
        }
        const std::string stored = line.substr(0, separator);
        rows.push_back(
            {stored == "-" ? std::nullopt : std::optional(QString::fromStdString(stored)),
             static_cast<Algorithm>(std::stoi(line.substr(separator + 1)))});
    }
    return rows;
}

}  // namespace nachtwache::test
