// The yardstick of the till's start: a plain Qt Widgets window and nothing else. bench_startup
// starts it beside the till and reads "shown" once the window is up and the event loop runs.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(800, 600);
    window.show();
    QTimer::singleShot(0, [] {
        std::puts("shown");
        std::fflush(stdout);
    });
    return app.exec();
}
