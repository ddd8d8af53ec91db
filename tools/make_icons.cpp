// Renders the hicolor theme's PNG icons from the program's own artwork:
//   make_icons OUTPUT_FOLDER
// writes OUTPUT_FOLDER/SIZExSIZE/apps/nachtwache.png and
//        OUTPUT_FOLDER/SIZExSIZE/mimetypes/application-x-nachtwache.png.
#include <QDir>
#include <QGuiApplication>

#include "forms/Artwork.h"

int main(int argc, char **argv) {
    if (argc != 2) {
        // 2 marks a wrong argument count, distinct from 1 for a failed write.
        return 2;
    }
    // This is set before QGuiApplication is created so the offscreen platform is used and no
    // display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString root = QString::fromLocal8Bit(argv[1]);
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString folder = QStringLiteral("%1/%2x%2").arg(root).arg(size);
        // The first failed folder or image stops the run with 1, leaving the sizes already written
        // in place.
        if (!QDir().mkpath(folder + "/apps") || !QDir().mkpath(folder + "/mimetypes") ||
            !nachtwache::KeyPicture(size).save(folder + "/apps/nachtwache.png") ||
            !nachtwache::ContainerPicture(size).save(folder +
                                                     "/mimetypes/application-x-nachtwache.png")) {
            return 1;
        }
    }
    return 0;
}
