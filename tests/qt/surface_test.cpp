// A window's surface writes a fill's pixels only where nothing is drawn over them later, and its
// scroll bars repaint a moved thumb from pieces: both must show exactly what drawing everything
// at once shows.
#include "platform/qt/surface.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/core.h"
#include "platform/qt/fonts.h"
#include "platform/qt/scroll_bar.h"

namespace platform::qt {
namespace {

class SurfaceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "qt_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
  }
};

using Step = std::function<void(ImageSurface&)>;

Region Whole(int width, int height) {
  return {RECT{0, 0, width, height}};
}

Step Fill(RECT rect, COLORREF color, Region clip) {
  return [=](ImageSurface& s) { s.Fill(rect, color, clip); };
}

Step Frame(RECT rect, COLORREF pen, COLORREF fill, Region clip) {
  return [=](ImageSurface& s) { s.Frame(rect, pen, fill, clip); };
}

Step Text(int x, int y, std::string bytes, bool opaque, Region clip) {
  return [=](ImageSurface& s) {
    s.Text(x, y, reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()),
           FontKind::OemFixed, RGB(0, 0, 128), RGB(255, 255, 0), opaque, clip);
  };
}

Step Characters(int x, int y, std::u32string text, bool opaque, Region clip) {
  return [=](ImageSurface& s) {
    std::u32string chars;
    std::vector<uint8_t> cells;
    core::LayOutCharacters(text.data(), static_cast<int>(text.size()), &chars, &cells);
    s.Characters(x, y, chars.data(), cells.data(), static_cast<int>(chars.size()),
                 FontKind::OemFixed, RGB(128, 0, 0), RGB(0, 255, 255), opaque, clip);
  };
}

Step Scroll(int dx, int dy, RECT area) {
  return [=](ImageSurface& s) { s.Scroll(dx, dy, area); };
}

TEST_F(SurfaceTest, FillsNotYetWrittenEndAsIfEachWasWrittenAtOnce) {
  // Each paint is drawn twice: with the image taken after every step (each fill written when
  // made) and only at the end. Where the fills are left out or written late, the two differ.
  const TEXTMETRIC& tm = OemMetrics();
  const int w = tm.tmAveCharWidth, h = tm.tmHeight;
  const int width = 20 * w, height = 6 * h;
  const Region all = Whole(width, height);
  const Region left = {RECT{0, 0, 7 * w + 3, height}};
  const Region two = {RECT{0, 0, width, h + 2}, RECT{0, 3 * h, 9 * w, height}};
  // The page a view paints: erase, a framed rectangle, its fill, then rows of text.
  std::vector<Step> page = {Fill({0, 0, width, height}, RGB(255, 255, 255), all),
                            Frame({0, 0, width, height}, RGB(0, 0, 0), RGB(200, 200, 200), all),
                            Fill({1, 1, width - 1, height - 1}, RGB(10, 20, 30), all)};
  for (int row = 0; row < 6; ++row) {
    page.push_back(
        Text(0, row * h, std::string(static_cast<size_t>(12 + row), 'A' + row), true, all));
  }
  const struct {
    const char* what;
    std::vector<Step> steps;
  } cases[] = {
      {"a page of opaque rows", page},
      {"rows over part of a fill, clipped",
       {Fill({0, 0, width, height}, RGB(9, 9, 9), all),
        Text(w / 2, h / 2, "clipped row", true, left),
        Text(-3 * w, 2 * h, "from the left", true, two)}},
      {"transparent text takes the fill beneath",
       {Fill({0, 0, width, height}, RGB(90, 0, 0), all),
        Fill({2 * w, 0, 9 * w, height}, RGB(0, 90, 0), two), Text(w, h, "see-through", false, all),
        Text(0, 4 * h, "\xB0\xB1\xB2\xDB\xC4\xCD", false, all)}},
      {"a later fill over an earlier one, then a frame inside",
       {Fill({0, 0, width, height}, RGB(1, 2, 3), all),
        Fill({3, 4, width - 5, height - 6}, RGB(4, 5, 6), two),
        Frame({w, h, 8 * w, 3 * h}, RGB(7, 8, 9), RGB(10, 11, 12), all),
        Text(2 * w, 2 * h, "in the frame", true, all)}},
      {"characters with marks and wide ones reach beyond their cells",
       {Fill({0, 0, width, height}, RGB(255, 255, 255), all),
        Fill({0, h, width, 2 * h}, RGB(0, 0, 200), all),
        Characters(w, h, U"e\u0301\u0308 \u4E2D\u6587 A\u0332", true, all),
        Characters(w, 3 * h, U"\u00C5\u0323 \u0416", false, all)}},
      {"a scroll moves fills not yet written",
       {Fill({0, 0, width, height}, RGB(20, 40, 60), all),
        Fill({0, 0, width, h}, RGB(200, 100, 0), all), Text(0, 2 * h, "moves up", true, all),
        Scroll(0, -h, {0, 0, width, height}), Fill({0, 5 * h, width, height}, RGB(0, 0, 0), all),
        Scroll(2 * w, 0, {0, 0, width, height})}},
      {"many small fills",
       [&] {
         std::vector<Step> steps;
         for (int i = 0; i < 700; ++i) {
           const int x = (i * 7) % width, y = (i * 13) % height;
           steps.push_back(Fill({x, y, x + 3, y + 2}, RGB(i % 256, 0, 0), all));
         }
         steps.push_back(Text(0, h, "over them all", true, all));
         return steps;
       }()},
  };
  for (const auto& c : cases) {
    ImageSurface eager(nullptr, false, {}, {}), lazy(nullptr, false, {}, {});
    eager.Resize(width, height);
    lazy.Resize(width, height);
    for (const Step& step : c.steps) {
      step(eager);
      (void)eager.Image();
      step(lazy);
    }
    EXPECT_EQ(lazy.Image(), eager.Image()) << c.what;
  }
}

TEST_F(SurfaceTest, AScrollBarComposedFromPiecesShowsWhatTheStyleDraws) {
  // Against QScrollBar itself, both ways round: at every position of a short range (where the
  // thumb comes near the arrows the style draws it), at the ends and between of longer ones.
  for (const Qt::Orientation orientation : {Qt::Vertical, Qt::Horizontal}) {
    for (const int maximum : {6, 573, 57290}) {
      ScrollBar bar(orientation, nullptr);
      QScrollBar plain(orientation, nullptr);
      const QSize size = orientation == Qt::Vertical ? QSize(16, 375) : QSize(604, 16);
      for (QScrollBar* b : {static_cast<QScrollBar*>(&bar), &plain}) {
        b->resize(size);
        b->setRange(0, maximum);
        b->setPageStep(23);
      }
      std::vector<int> values = {0, 1, maximum / 3, maximum / 2, maximum - 1, maximum};
      if (maximum == 573) {
        values.clear();
        for (int v = 0; v <= maximum; ++v) values.push_back(v);
      }
      for (const int value : values) {
        bar.setValue(value);
        plain.setValue(value);
        const QImage shown = bar.grab().toImage();
        // Between the ends of a long range the pieces are used, not only the style's drawing.
        if (maximum > 100 && value == maximum / 2) {
          EXPECT_TRUE(bar.LastPaintComposed()) << orientation << " " << maximum;
        }
        EXPECT_EQ(shown, plain.grab().toImage()) << orientation << " " << maximum << " " << value;
      }
    }
  }
}

}  // namespace
}  // namespace platform::qt
