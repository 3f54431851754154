// Saves a picture of the whole X screen: the demo start uses it to show the client's first screen
// when it runs without a display of its own.
#include <QtCore/QTextStream>
#include <QtGui/QGuiApplication>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    QTextStream err(stderr);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        err << "usage: quillmar_screen_grab FICHIER.png" << Qt::endl;
        return 2;
    }
    QScreen *screen = QGuiApplication::primaryScreen();
    const QPixmap picture = screen ? screen->grabWindow(0) : QPixmap();
    if (picture.isNull() || !picture.save(arguments[1], "PNG")) {
        err << "Capture d’écran impossible vers " << arguments[1] << Qt::endl;
        return 1;
    }
    return 0;
}
