// grab-screen FILE.png [X Y WIDTH HEIGHT]: saves the X display's screen, or a part of it, as a
// PNG. The project's screenshots of the window are made with it under Xvfb.
// grab-screen --painted X Y WIDTH HEIGHT: exits with status 0 when that part of the screen holds
// more than one colour (something was drawn there), 1 when it is all one colour. The end-to-end
// tests wait with it until the picture boxes show their pictures.

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool HasTwoColours(const QImage& image) {
  if (image.isNull()) return false;
  const QRgb first = image.pixel(0, 0);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) != first) return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const bool painted = argc == 6 && std::strcmp(argv[1], "--painted") == 0;
  if (argc != 2 && argc != 6) {
    std::fprintf(stderr,
                 "usage: grab-screen FILE.png [X Y WIDTH HEIGHT]\n"
                 "       grab-screen --painted X Y WIDTH HEIGHT\n");
    return 2;
  }
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return 1;
  const QPixmap shot = argc == 6 ? screen->grabWindow(0, std::atoi(argv[2]), std::atoi(argv[3]),
                                                      std::atoi(argv[4]), std::atoi(argv[5]))
                                 : screen->grabWindow(0);
  if (painted) return HasTwoColours(shot.toImage()) ? 0 : 1;
  return shot.save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
