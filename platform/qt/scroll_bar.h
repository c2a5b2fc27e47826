// A window's scroll bar that repaints a moved thumb from two pieces the style drew once: the bar
// without its thumb and the thumb itself. The style's drawing of a whole bar (gradients, arrows,
// outlines) costs far more than a page of text; a position change only moves the thumb.
#pragma once

#include <QImage>
#include <QPalette>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <vector>

namespace platform::qt {

class ScrollBar : public QScrollBar {
  Q_OBJECT
 public:
  ScrollBar(Qt::Orientation orientation, QWidget* parent);

  // Whether the last paint was composed from the pieces (for tests).
  bool LastPaintComposed() const { return composed_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  // What the pieces depend on: everything the style sees but the thumb's position, and whether
  // the thumb is at an end (the style may draw the arrows there otherwise).
  struct Key {
    QSize size;
    qreal ratio = 0;
    int state = 0, minimum = 0, maximum = 0, pageStep = 0, direction = 0;
    bool atMinimum = false, atMaximum = false;
    qint64 palette = 0;
    const QStyle* style = nullptr;
    bool operator==(const Key&) const = default;
  };
  Key KeyOf(const QStyleOptionSlider& option) const;
  QImage Render(const QStyleOptionSlider& option) const;
  QRect Thumb(const QStyleOptionSlider& option) const;
  // Where the thumb's piece goes for option (logical pixels).
  QRect Piece(const QStyleOptionSlider& option) const;
  // Whether the pieces make the bar with the thumb where option has it: the piece must land on
  // the same pixels of the bare bar as those it was drawn over (near the arrows they differ).
  bool Composable(const QStyleOptionSlider& option) const;
  // The bar drawn from the pieces with the thumb where option has it.
  QImage Composed(const QStyleOptionSlider& option) const;
  // Draws the pieces for option and checks them against the style's own drawing.
  void Build(const QStyleOptionSlider& option);

  bool pressed_ = false;
  bool composed_ = false;
  bool built_ = false;
  bool usable_ = false;
  Key key_;
  QImage bare_;         // the bar without its thumb (or all of it, the thumb at an end)
  QImage thumb_;        // what the thumb's drawing changed, at thumbOffset_ from its rectangle
  QPoint thumbOffset_;  // logical pixels
  QSize thumbSize_;     // the thumb's rectangle the piece was drawn for
  // By the piece's first device pixel along the bar: whether the bare bar beneath it there is
  // what it was beneath the piece when drawn.
  std::vector<bool> fits_;
};

}  // namespace platform::qt
