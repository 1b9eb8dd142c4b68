#include <QApplication>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLabel label("KV2 is starting: the board window is on its way.");
    label.setWindowTitle("KV2");
    label.resize(800, 600);
    label.setAlignment(Qt::AlignCenter);
    label.show();
    return app.exec();
}
