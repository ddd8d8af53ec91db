// The container reader: header checks, then the decrypt path over whatever payload follows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "crypt/CryptMod.h"
#include "formats/Format0100.h"
#include "run/Module1.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace nachtwache;
    const std::span<const std::uint8_t> input(data, size);
    const HeaderReading reading = ReadContainerHeader(input);
    if (reading.check != HeaderCheck::Valid) {
        return 0;
    }
    if (!IsHash(reading.algorithm)) {
        std::abort();  // the reader let an unknown hash through
    }
    const Bytes payload(input.begin() + ContainerHeaderLength, input.end());
    const Bytes plain = DecryptText(reading.algorithm, crypto::CALG_RC4, payload, u"geheim");
    if (plain.size() != payload.size() ||
        EncryptText(reading.algorithm, crypto::CALG_RC4, plain, u"geheim") != payload) {
        std::abort();  // decrypting must keep the length and encrypting must restore the payload
    }
    return 0;
}
