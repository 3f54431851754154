#include "engine_window.h"

#include <cstdio>
#include <cstdlib>
#include <QtCore/QStringDecoder>
#include <QtGui/QGuiApplication>
#include <string>
#include <vector>

namespace {

bool hasValue(const char *name)
{
    const char *value = std::getenv(name);
    return value && *value;
}

// Qt ends the process with an abort when it finds no display; a missing display is a window
// that cannot be created, which ends the start with 1 instead.
bool displayAvailable()
{
    return hasValue("QT_QPA_PLATFORM") || hasValue("DISPLAY") || hasValue("WAYLAND_DISPLAY");
}

// Every argument after the program path, as UTF-8. One that is no valid UTF-8 arrives as an
// empty text rather than as damaged text.
std::vector<std::string> readArguments(int argc, char **argv)
{
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder(QByteArray(argv[i]));
        arguments.push_back(decoder.hasError() ? std::string() : text.toStdString());
    }
    return arguments;
}

} // namespace

int main(int argc, char **argv)
{
    if (!displayAvailable()) {
        std::fprintf(stderr, "quill_mar: no display to open the window on\n");
        return 1;
    }
    quillmar::EngineProject project("data");
    project.setEntrypointArguments(readArguments(argc, argv));

    // The program has no options of its own: Qt sees none of the arguments, the module gets them.
    int qtArgc = 1;
    char *qtArgv[] = {argv[0], nullptr};
    QGuiApplication application(qtArgc, qtArgv);
    QGuiApplication::setQuitOnLastWindowClosed(false);

    EngineWindow window(std::move(project));
    if (!window.create(QStringLiteral("Quillmar"), QPoint(10, 10), QSize(1280, 720)))
        return 1;
    window.setQuitOnClose(true);
    QGuiApplication::exec();
    return 0;
}
