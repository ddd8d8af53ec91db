#pragma once

#include <string>

#include "ui/InstanceLock.h"
#include "ui/UserInterface.h"

namespace nachtwache {

class QtUserInterface : public UserInterface {
public:
    explicit QtUserInterface(std::string commandLine);

    std::string commandLine() const override;
    bool anotherInstanceRunning() override;
    void showPasswordDialog(ProgramState &state) override;
    MessageAnswer showMessage(const QString &text, MessageIcon icon,
                              MessageButtons buttons) override;
    void beep() override;
    QString readSetting(const QString &valueName, const QVariant &fallback) override;
    bool saveSetting(const QString &valueName, const QVariant &value) override;

private:
    std::string commandLine_;
    InstanceLock instanceLock_;
};

// Message texts keep the original's lone carriage returns; Qt breaks lines at "\n".
QString WithLineFeeds(QString text);

}  // namespace nachtwache
