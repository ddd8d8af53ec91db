/*
 * Turns a call's running counts into the one progress line. It shows the share of the total or,
 * without a total, the megabytes done, then the file count when there are several, then the rate
 * and the time left once a rate is known, all joined by a middle dot.
 */
#include "cli/ProgressLine.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QStringList>

namespace nachtwache::cli {

namespace {

QString Text(const char *source) {
    return QCoreApplication::translate("ProgressLine", source);
}

constexpr double BytesPerMegabyte = 1e6;

QString Megabytes(double bytes) {
    return QString::number(std::llround(bytes / BytesPerMegabyte));
}

}  // namespace

// Below 1 048 576 bytes, or with no time gone, this gives 0. For example, 2 097 152 bytes in 2 s
// gives 1 048 576 bytes per second.
double TransferRate(std::uint64_t transferred, double seconds) {
    constexpr std::uint64_t KnownAfter = std::uint64_t{1} << 20;
    return transferred >= KnownAfter && seconds > 0 ? static_cast<double>(transferred) / seconds
                                                    : 0;
}

// 3725 s gives hours 1, minutes 2 and rest "05", so "1:02:05". 65 s gives "1:05", with the minutes
// unpadded when there are no hours.
QString DurationText(std::uint64_t seconds) {
    const std::uint64_t hours = seconds / 3600;
    const std::uint64_t minutes = seconds / 60 % 60;
    const QString rest = QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (hours > 0) {
        return QStringLiteral("%1:%2:%3")
            .arg(hours)
            .arg(minutes, 2, 10, QLatin1Char('0'))
            .arg(rest);
    }
    return QStringLiteral("%1:%2").arg(minutes).arg(rest);
}

QString ProgressLine(const ProgressFigures &figures) {
    QStringList parts;
    const auto done = static_cast<double>(figures.bytesDone);
    if (figures.bytesTotal && *figures.bytesTotal > 0) {
        // The share is capped at 1 and truncated by the int cast, so 999 of 1000 bytes shows 99 %,
        // not 100 %.
        const double share = std::min(1.0, done / static_cast<double>(*figures.bytesTotal));
        parts << QStringLiteral("%1 %").arg(static_cast<int>(share * 100), 3);
    } else {
        parts << Megabytes(done) + QStringLiteral(" MB");
    }
    if (figures.files > 1) {
        parts << Text(QT_TRANSLATE_NOOP("ProgressLine", "%1 von %2 Dateien"))
                     .arg(figures.filesDone)
                     .arg(figures.files);
    }
    const double perSecond = figures.bytesPerSecond;
    if (perSecond > 0) {
        parts << Text(QT_TRANSLATE_NOOP("ProgressLine", "%1 MB/s")).arg(Megabytes(perSecond));
        if (figures.bytesTotal && *figures.bytesTotal > figures.bytesDone) {
            // Only reached while the total exceeds what is done, so the subtraction cannot wrap.
            // The seconds are rounded up, so 12.1 s left shows "0:13".
            const double left = static_cast<double>(*figures.bytesTotal - figures.bytesDone);
            parts << Text(QT_TRANSLATE_NOOP("ProgressLine", "noch %1"))
                         .arg(
                             DurationText(static_cast<std::uint64_t>(std::ceil(left / perSecond))));
        }
    }
    return parts.join(QStringLiteral(" · "));
}

}  // namespace nachtwache::cli
