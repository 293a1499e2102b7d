// Start-up of the demonstration program (a placeholder window until the forms exist).
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication App(argc, argv);
    QLabel Label("Sievora Demos");
    Label.resize(221, 551);
    Label.show();
    return App.exec();
}
