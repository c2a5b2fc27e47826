// Scroll bars composed from pieces the style drew.
#include "platform/qt/scroll_bar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <vector>

namespace platform::qt {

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

QImage ScrollBar::Render(const QStyleOptionSlider& option, bool withThumb) const {
  const qreal ratio = devicePixelRatioF();
  QImage image((QSizeF(option.rect.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::transparent);
  QStyleOptionSlider drawn = option;
  if (!withThumb) drawn.subControls &= ~QStyle::SC_ScrollBarSlider;
  QPainter painter(&image);
  style()->drawComplexControl(QStyle::CC_ScrollBar, &drawn, &painter, this);
  return image;
}

QRect ScrollBar::Thumb(const QStyleOptionSlider& option) const {
  return style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
}

bool ScrollBar::Composable(const QStyleOptionSlider& option) const {
  // The arrows are drawn over the thumb's ink where it comes near them (their own ink reaches a
  // little beyond their rectangles): a thumb there is left to the style.
  if (thumb_.isNull()) return true;
  const QRect thumb = Thumb(option);
  const QRect piece(thumb.topLeft() + thumbOffset_, thumb_.deviceIndependentSize().toSize());
  for (const QStyle::SubControl arrow :
       {QStyle::SC_ScrollBarSubLine, QStyle::SC_ScrollBarAddLine}) {
    const QRect near = style()
                           ->subControlRect(QStyle::CC_ScrollBar, &option, arrow, this)
                           .adjusted(-arrowReach_, -arrowReach_, arrowReach_, arrowReach_);
    if (piece.intersects(near)) return false;
  }
  return thumb.size() == thumbSize_ && option.rect.contains(piece);
}

QImage ScrollBar::Composed(const QStyleOptionSlider& option) const {
  QImage image = bare_.copy();
  if (!thumb_.isNull()) {
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(Thumb(option).topLeft() + thumbOffset_, thumb_);
  }
  return image;
}

void ScrollBar::Build(const QStyleOptionSlider& option) {
  built_ = true;
  usable_ = false;
  key_ = KeyOf(option);
  thumb_ = QImage();
  // At an end the thumb has only the one place: the bar is kept whole.
  if (key_.atMinimum || key_.atMaximum) {
    bare_ = Render(option, true);
  } else {
    // The pieces from the thumb in the middle, away from the arrows.
    QStyleOptionSlider middle = option;
    middle.sliderPosition = middle.sliderValue =
        option.minimum + (option.maximum - option.minimum) / 2;
    const QImage whole = Render(middle, true);
    bare_ = Render(middle, false);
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
    const QRect thumb = Thumb(middle);
    const QRect piece =
        QRectF(QPointF(changed.topLeft()) / ratio, QSizeF(changed.size()) / ratio).toAlignedRect();
    if (!piece.isEmpty()) {
      thumb_ = whole.copy(
          QRectF(QPointF(piece.topLeft()) * ratio, QSizeF(piece.size()) * ratio).toRect());
      thumb_.setDevicePixelRatio(ratio);
      thumbOffset_ = piece.topLeft() - thumb.topLeft();
      thumbSize_ = thumb.size();
    }
  }
  // Pieces drawn over what lies beneath would not add up to the bar drawn there at once.
  for (int y = 0; y < bare_.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(bare_.constScanLine(y));
    for (int x = 0; x < bare_.width(); ++x) {
      if (qAlpha(line[x]) != 255) return;
    }
  }
  // The pieces must add up to the style's drawing wherever the thumb is: checked at this
  // position and next to the ends.
  if (!thumb_.isNull()) {
    // How far the arrows' ink reaches beyond their rectangles is found by trying.
    bool checked = false;
    for (const int reach : {1, 2, 3, 4, 6, 8}) {
      arrowReach_ = reach;
      if (Checks(option)) {
        checked = true;
        break;
      }
    }
    if (!checked) return;
  }
  usable_ = true;
}

bool ScrollBar::Checks(const QStyleOptionSlider& option) const {
  // Here, in the middle and as near each end as the pieces are used.
  QStyleOptionSlider moved = option;
  auto at = [&](int position) -> const QStyleOptionSlider& {
    moved.sliderPosition = moved.sliderValue = position;
    return moved;
  };
  const int middle = option.minimum + (option.maximum - option.minimum) / 2;
  std::vector<int> positions = {option.sliderPosition, middle};
  if (Composable(at(middle))) {
    // The thumb moves away from an end as the position does: the nearest positions that
    // compose, by halving.
    int low = option.minimum, high = middle;  // high composes
    while (high - low > 1) {
      const int mid = low + (high - low) / 2;
      (Composable(at(mid)) ? high : low) = mid;
    }
    positions.push_back(high);
    low = middle;
    high = option.maximum;  // low composes
    while (high - low > 1) {
      const int mid = low + (high - low) / 2;
      (Composable(at(mid)) ? low : high) = mid;
    }
    positions.push_back(low);
  }
  for (const int position : positions) {
    at(position);
    if (!(KeyOf(moved) == key_) || !Composable(moved)) continue;
    if (Composed(moved) != Render(moved, true)) return false;
  }
  return true;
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
  const QRect thumb = Thumb(option);
  if (!usable_ || !Composable(option)) {
    QScrollBar::paintEvent(event);
    return;
  }
  QPainter painter(this);
  painter.drawImage(QPoint(0, 0), bare_);
  if (!thumb_.isNull()) painter.drawImage(thumb.topLeft() + thumbOffset_, thumb_);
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
