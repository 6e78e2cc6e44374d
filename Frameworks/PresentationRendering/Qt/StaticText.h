#pragma once
#include <QColor>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace Vek {

// A block of text on a coloured band with an icon: a note, a warning, an error.
// When clickable, each line is a link; a click reports the line's index. Lines
// are separated by LF followed by CR; any other break stays inside its line.
class TVprStaticText : public QWidget {
public:
    explicit TVprStaticText(QWidget* parent = nullptr);
    ~TVprStaticText() override;

    void SetText(const QString& text);
    const QString& Text() const noexcept { return FText; }
    const QStringList& Lines() const noexcept { return FLines; }

    void SetClickable(bool clickable);
    bool Clickable() const noexcept { return FClickable; }
    void SetColorTop(QColor colour);
    void SetColorBottom(QColor colour);
    QColor ColorTop() const noexcept { return FColorTop; }
    QColor ColorBottom() const noexcept { return FColorBottom; }
    // The colour of the text: black on a light band, white on a dark one.
    QColor TextColor() const;
    // Keeps its own copy; a null pixmap removes the icon.
    void SetIcon(const QPixmap& icon);
    const QPixmap& Icon() const noexcept { return FIcon; }

    void SetOnClick(std::function<void(int line)> handler) { FOnClick = std::move(handler); }

    int HotLine() const noexcept { return FHotLine; }
    // The rectangle of each line as it is drawn (clickable texts).
    QRect LineRect(int line) const;
    // Height the whole text needs at a width (0 for an empty text).
    int HeightFor(int width) const;

    static QStringList SplitLines(const QString& text);

    static constexpr int Margin = 8;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int TextLeft() const;
    QRect TextArea(int width) const;
    void UpdateHeight();
    void SetHotLine(int line);
    void SetHandCursor(bool hand);

    QString FText;
    QStringList FLines;
    bool FClickable = false;
    QColor FColorTop = Qt::white;
    QColor FColorBottom = Qt::white;
    QPixmap FIcon;
    int FHotLine = -1;
    bool FHandCursor = false;
    std::function<void(int)> FOnClick;
};

} // namespace Vek
