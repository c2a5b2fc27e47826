// What reaches the desktop's backing store: a line scroll moves the pixels shown and paints one
// row, a page repaints the client once, and whatever the order of scrolls and drawing in one
// batch, the window shows exactly the surface's pixels. Real widgets, offscreen (whose screen
// grab reads the backing store).
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QWindow>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/qt/frame_window.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/surface.h"
#include "shell/viewer.h"
#include "tests/qt/desktop_support.h"

namespace platform::qt {
namespace {

namespace fs = std::filesystem;

class DesktopDrawing : public DesktopProgramTest {
 protected:
  std::string Lines(int count) {
    const fs::path path = dir_ / "lines.txt";
    std::ofstream out(path, std::ios::binary);
    for (int i = 1; i <= count; ++i) out << "line " << i << " " << std::string(i % 50, '#') << "\n";
    return path.string();
  }

  static ClientView* Client() { return Frame()->Client(); }

  // The client as the backing store holds it, against the surface's pixels.
  static void ExpectShownIsSurface() {
    ClientView* client = Client();
    QWindow* window = Frame()->windowHandle();
    ASSERT_NE(window, nullptr);
    const QPoint at = client->mapTo(Frame(), QPoint(0, 0));
    const QImage shown =
        window->screen()
            ->grabWindow(window->winId(), at.x(), at.y(), client->width(), client->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    ImageSurface* surface = Desktop()->SurfaceOf(MainWindow());
    ASSERT_NE(surface, nullptr);
    const QImage drawn = surface->Image()
                             .copy(0, 0, client->width(), client->height())
                             .convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), drawn.size());
    for (int y = 0; y < shown.height(); ++y) {
      for (int x = 0; x < shown.width(); ++x) {
        if (shown.pixel(x, y) != drawn.pixel(x, y)) {
          ADD_FAILURE() << "the window shows another pixel than drawn at " << x << "," << y;
          return;
        }
      }
    }
  }
};

TEST_F(DesktopDrawing, ALineScrollPaintsOneRowAndAPageRepaintsOnce) {
  int paints = 0;
  Run(Lines(400), {[&] {
                     ExpectShownIsSurface();
                     paints = Client()->Paints();
                     InputKey(VK_DOWN, -1);
                   },
                   [&] {
                     EXPECT_EQ(Shown().view.topLine.get(), 1);
                     EXPECT_EQ(Client()->Paints(), paints + 1);
                     // The row that came into view, and no more.
                     const QRect painted = Client()->LastPainted().boundingRect();
                     EXPECT_LE(painted.height(), Shown().view.lineHeight + 2) << painted.height();
                     ExpectShownIsSurface();
                     paints = Client()->Paints();
                     InputKey(VK_NEXT, -1);
                   },
                   [&] {
                     // One paint of everything but the rows the page kept, which moved.
                     EXPECT_EQ(Client()->Paints(), paints + 1);
                     const QRect painted = Client()->LastPainted().boundingRect();
                     EXPECT_EQ(painted.bottom(), Client()->rect().bottom());
                     EXPECT_LE(painted.top(), Shown().view.lineHeight);
                     ExpectShownIsSurface();
                   }});
}

TEST_F(DesktopDrawing, ScrollsAndDrawingInOneBatchShowWhatWasDrawn) {
  struct Case {
    const char* name;
    std::vector<WPARAM> keys;
  } cases[] = {
      {"three lines down", {VK_DOWN, VK_DOWN, VK_DOWN}},
      {"down then up", {VK_DOWN, VK_DOWN, VK_UP}},
      {"down, right, up", {VK_DOWN, VK_RIGHT, VK_UP, VK_LEFT}},
      {"page down then a line up", {VK_NEXT, VK_UP, VK_UP}},
  };
  std::vector<std::function<void()>> steps;
  for (const Case& c : cases) {
    steps.push_back([&c] {
      for (WPARAM key : c.keys) InputKey(key, -1);
    });
    steps.push_back([&c] {
      SCOPED_TRACE(c.name);
      ExpectShownIsSurface();
    });
  }
  Run(Lines(400), steps);
}

}  // namespace
}  // namespace platform::qt
