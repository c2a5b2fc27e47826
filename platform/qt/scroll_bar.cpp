// Scroll bars composed from pieces the style drew.
#include "platform/qt/scroll_bar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform::qt {

namespace {

bool Opaque(const QImage& image) {
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if (qAlpha(line[x]) != 255) return false;
    }
  }
  return true;
}

}  // namespace

ScrollBar::ScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent) {}

ScrollBar::Key ScrollBar::KeyOf(const QStyleOptionSlider& option) const {
  Key key;
  key.size = option.rect.size();
  key.ratio = devicePixelRatioF();
  key.state = static_cast<int>(option.state);
  key.minimum = option.minimum;
  key.maximum = option.maximum;
  key.pageStep = option.pageStep;
  key.direction = static_cast<int>(option.direction);
  key.atMinimum = option.sliderPosition <= option.minimum;
  key.atMaximum = option.sliderPosition >= option.maximum;
  key.palette = option.palette.cacheKey();
  key.style = style();
  return key;
}

QImage ScrollBar::Render(const QStyleOptionSlider& option) const {
  const qreal ratio = devicePixelRatioF();
  QImage image((QSizeF(option.rect.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
  return image;
}

QRect ScrollBar::Thumb(const QStyleOptionSlider& option) const {
  return style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
}

QRect ScrollBar::Piece(const QStyleOptionSlider& option) const {
  return QRect(Thumb(option).topLeft() + thumbOffset_, thumb_.deviceIndependentSize().toSize());
}

bool ScrollBar::Composable(const QStyleOptionSlider& option) const {
  if (thumb_.isNull()) return true;
  if (Thumb(option).size() != thumbSize_) return false;
  const QRect piece = Piece(option);
  if (!option.rect.contains(piece)) return false;
  const int along = static_cast<int>(std::lround(
      (option.orientation == Qt::Vertical ? piece.top() : piece.left()) * devicePixelRatioF()));
  return along >= 0 && static_cast<size_t>(along) < fits_.size() && fits_[along];
}

QImage ScrollBar::Composed(const QStyleOptionSlider& option) const {
  QImage image = bare_.copy();
  if (!thumb_.isNull()) {
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(Piece(option).topLeft(), thumb_);
  }
  return image;
}

void ScrollBar::Build(const QStyleOptionSlider& option) {
  built_ = true;
  usable_ = false;
  key_ = KeyOf(option);
  thumb_ = QImage();
  fits_.clear();
  // At an end the thumb has only the one place: the bar is kept whole.
  if (key_.atMinimum || key_.atMaximum) {
    bare_ = Render(option);
    usable_ = Opaque(bare_);
    return;
  }
  // The pieces from the thumb in the middle, away from the arrows.
  QStyleOptionSlider middle = option;
  middle.sliderPosition = middle.sliderValue =
      option.minimum + (option.maximum - option.minimum) / 2;
  const QImage whole = Render(middle);
  QStyleOptionSlider noThumb = middle;
  noThumb.subControls &= ~QStyle::SC_ScrollBarSlider;
  bare_ = Render(noThumb);
  // Pieces drawn over what lies beneath would not add up to the bar drawn there at once.
  if (!Opaque(bare_)) return;
  // The thumb's piece: every pixel its drawing changed, which may reach beyond its rectangle.
  QRect changed;
  for (int y = 0; y < whole.height(); ++y) {
    const auto* a = reinterpret_cast<const QRgb*>(whole.constScanLine(y));
    const auto* b = reinterpret_cast<const QRgb*>(bare_.constScanLine(y));
    for (int x = 0; x < whole.width(); ++x) {
      if (a[x] != b[x]) changed |= QRect(x, y, 1, 1);
    }
  }
  const qreal ratio = devicePixelRatioF();
  const QRect piece =
      QRectF(QPointF(changed.topLeft()) / ratio, QSizeF(changed.size()) / ratio).toAlignedRect();
  if (piece.isEmpty()) {
    usable_ = true;
    return;
  }
  const QRect device =
      QRectF(QPointF(piece.topLeft()) * ratio, QSizeF(piece.size()) * ratio).toRect();
  thumb_ = whole.copy(device);
  thumb_.setDevicePixelRatio(ratio);
  thumbOffset_ = piece.topLeft() - Thumb(middle).topLeft();
  thumbSize_ = Thumb(middle).size();
  // Where the bare bar beneath the piece is the same as where it was drawn: the bar's lines
  // across it (rows of a vertical bar, columns of a horizontal one) compared one by one.
  const bool vertical = option.orientation == Qt::Vertical;
  const int length = vertical ? bare_.height() : bare_.width();
  const int across = vertical ? bare_.width() : bare_.height();
  const auto* pixels = reinterpret_cast<const QRgb*>(bare_.constBits());
  const qsizetype stride = bare_.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
  auto same = [&](int a, int b) {
    if (vertical) {
      return std::memcmp(pixels + a * stride, pixels + b * stride, across * sizeof(QRgb)) == 0;
    }
    for (int i = 0; i < across; ++i) {
      if (pixels[i * stride + a] != pixels[i * stride + b]) return false;
    }
    return true;
  };
  const int from = vertical ? device.top() : device.left();
  const int extent = vertical ? device.height() : device.width();
  std::vector<bool> sameAs(static_cast<size_t>(length) * extent);
  for (int line = 0; line < length; ++line) {
    for (int k = 0; k < extent; ++k)
      sameAs[static_cast<size_t>(line) * extent + k] = same(line, from + k);
  }
  fits_.assign(static_cast<size_t>(std::max(0, length - extent + 1)), false);
  for (int start = 0; start + extent <= length; ++start) {
    bool fits = true;
    for (int k = 0; k < extent && fits; ++k)
      fits = sameAs[static_cast<size_t>(start + k) * extent + k];
    fits_[start] = fits;
  }
  // The style may draw the thumb differently elsewhere: the pieces are checked against its
  // drawing here, in the middle, and at the positions nearest the ends where they are used.
  QStyleOptionSlider moved = option;
  auto at = [&](int position) -> const QStyleOptionSlider& {
    moved.sliderPosition = moved.sliderValue = position;
    return moved;
  };
  std::vector<int> positions = {option.sliderPosition};
  for (int step : {1, -1}) {
    // From the middle toward an end, by halving: the last position that composes.
    int good = middle.sliderPosition, bad = step > 0 ? option.maximum : option.minimum;
    while (std::abs(bad - good) > 1) {
      const int half = good + (bad - good) / 2;
      (Composable(at(half)) ? good : bad) = half;
    }
    positions.push_back(good);
  }
  for (const int position : positions) {
    at(position);
    if (!(KeyOf(moved) == key_) || !Composable(moved)) continue;
    if (Composed(moved) != Render(moved)) return;
  }
  usable_ = true;
}

void ScrollBar::paintEvent(QPaintEvent* event) {
  composed_ = false;
  // A pressed or hovered part is drawn by the style each time, as QScrollBar draws it.
  if (pressed_ || isSliderDown() || underMouse()) {
    QScrollBar::paintEvent(event);
    return;
  }
  QStyleOptionSlider option;
  initStyleOption(&option);
  option.subControls = QStyle::SC_All;
  option.activeSubControls = QStyle::SC_None;
  if (!built_ || !(KeyOf(option) == key_)) Build(option);
  if (!usable_ || !Composable(option)) {
    QScrollBar::paintEvent(event);
    return;
  }
  QPainter painter(this);
  painter.drawImage(QPoint(0, 0), bare_);
  if (!thumb_.isNull()) painter.drawImage(Piece(option).topLeft(), thumb_);
  composed_ = true;
}

void ScrollBar::mousePressEvent(QMouseEvent* event) {
  pressed_ = true;
  QScrollBar::mousePressEvent(event);
}

void ScrollBar::mouseReleaseEvent(QMouseEvent* event) {
  pressed_ = false;
  QScrollBar::mouseReleaseEvent(event);
  update();
}

}  // namespace platform::qt
