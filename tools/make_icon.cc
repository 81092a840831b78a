// make-icon OUT_DIR: draws the program's icon (a 3 × 3 grid of picture frames, the middle one a
// smiling face) once as SVG and once as a 128-pixel PNG, from the same shapes.

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Shape {
  enum Kind { kRect, kCircle, kSmile } kind;
  double x, y, w, h, radius;  // in a 128 × 128 box; circles use x, y as centre and w as radius
  const char* colour;
};

std::vector<Shape> Shapes() {
  std::vector<Shape> shapes = {{Shape::kRect, 4, 4, 120, 120, 18, "#2b3a67"}};
  const char* tiles[] = {"#f28482", "#84a59d", "#f6bd60", "#7fb7e6", "#ffffff",
                         "#b5838d", "#90be6d", "#f7ede2", "#9d8df1"};
  for (int i = 0; i < 9; ++i) {
    shapes.push_back({Shape::kRect, 14.0 + (i % 3) * 35, 14.0 + (i / 3) * 35, 30, 30, 5, tiles[i]});
  }
  shapes.push_back({Shape::kCircle, 64, 64, 12, 0, 0, "#f6bd60"});
  shapes.push_back({Shape::kCircle, 59.5, 61, 1.8, 0, 0, "#2b3a67"});
  shapes.push_back({Shape::kCircle, 68.5, 61, 1.8, 0, 0, "#2b3a67"});
  shapes.push_back({Shape::kSmile, 64, 66, 6, 0, 0, "#2b3a67"});
  return shapes;
}

std::string Svg(const std::vector<Shape>& shapes) {
  std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"128\" height=\"128\" "
      "viewBox=\"0 0 128 128\">\n";
  char line[256];
  for (const Shape& s : shapes) {
    if (s.kind == Shape::kRect) {
      std::snprintf(
          line, sizeof line,
          "  <rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" rx=\"%g\" fill=\"%s\"/>\n", s.x,
          s.y, s.w, s.h, s.radius, s.colour);
    } else if (s.kind == Shape::kCircle) {
      std::snprintf(line, sizeof line, "  <circle cx=\"%g\" cy=\"%g\" r=\"%g\" fill=\"%s\"/>\n",
                    s.x, s.y, s.w, s.colour);
    } else {
      std::snprintf(line, sizeof line,
                    "  <path d=\"M %g %g Q %g %g %g %g\" stroke=\"%s\" stroke-width=\"1.8\" "
                    "fill=\"none\" stroke-linecap=\"round\"/>\n",
                    s.x - s.w, s.y, s.x, s.y + s.w, s.x + s.w, s.y, s.colour);
    }
    svg += line;
  }
  return svg + "</svg>\n";
}

QImage Png(const std::vector<Shape>& shapes) {
  QImage image(128, 128, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  for (const Shape& s : shapes) {
    const QColor colour(s.colour);
    if (s.kind == Shape::kRect) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(colour);
      painter.drawRoundedRect(QRectF(s.x, s.y, s.w, s.h), s.radius, s.radius);
    } else if (s.kind == Shape::kCircle) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(colour);
      painter.drawEllipse(QPointF(s.x, s.y), s.w, s.w);
    } else {
      QPainterPath path(QPointF(s.x - s.w, s.y));
      path.quadTo(QPointF(s.x, s.y + s.w), QPointF(s.x + s.w, s.y));
      painter.setPen(QPen(colour, 1.8, Qt::SolidLine, Qt::RoundCap));
      painter.setBrush(Qt::NoBrush);
      painter.drawPath(path);
    }
  }
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-icon OUT_DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  const std::vector<Shape> shapes = Shapes();
  std::ofstream(dir + "/gallery-browser.svg") << Svg(shapes);
  return Png(shapes).save(QString::fromStdString(dir + "/gallery-browser.png"), "PNG") ? 0 : 1;
}
