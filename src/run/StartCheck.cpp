/*
 * Decrypts the first bytes of a container's payload in memory, using a freshly prepared RC4 key
 * for the password. The result is judged against the type expected from the plain file's name. The
 * user is asked whether to go on only when that start clearly does not fit.
 */
#include "run/StartCheck.h"

#include <algorithm>

#include <QFile>

#include "crypt/CryptMod.h"

namespace nachtwache {

namespace {

QString FileNameOf(const std::string &path) {
    // rfind returns npos when there is no slash, and npos + 1 wraps to 0, so the whole path is
    // taken as the name.
    return QFile::decodeName(QByteArray::fromStdString(path.substr(path.rfind('/') + 1)));
}

}  // namespace

StartJudgement JudgeDecryptedStart(const InputFile &input, const std::string &plainPath,
                                   std::int16_t algorithmId, const SecretBytes &password) {
    // Reads at most JudgedStartLength bytes, and fewer when the input has less left.
    Bytes start(
        static_cast<std::size_t>(std::min<std::uint64_t>(input.remaining(), JudgedStartLength)));
    const ReadResult read = input.peek(start);
    auto key = PrepareCipherKey(algorithmId, crypto::CALG_RC4, password.bytes());
    // A read error or a key that cannot be prepared gives a default judgement instead of a guess.
    if (read.errorNumber != 0 || !key) {
        return {};
    }
    // peek may deliver fewer bytes than asked for; only those are decrypted and judged.
    start.resize(read.count);
    key->transform(start);
    return JudgeStart(FileNameOf(plainPath), start);
}

DoubtfulPasswordAnswer CheckDecryptedStart(UserInterface &ui, const InputFile &input,
                                           const std::string &plainPath, std::int16_t algorithmId,
                                           const SecretBytes &password) {
    const StartJudgement judgement = JudgeDecryptedStart(input, plainPath, algorithmId, password);
    if (judgement.fit != StartFit::DoesNotFit) {
        return DoubtfulPasswordAnswer::GoOn;
    }
    return ui.passwordSeemsWrong(FileNameOf(plainPath), judgement.typeDescription);
}

}  // namespace nachtwache
