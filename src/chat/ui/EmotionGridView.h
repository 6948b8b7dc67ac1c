#pragma once
// The picker's grid: the still pictures of one page of a group, the grid lines, the outline of the
// cell under the mouse and the preview panel of that face.
#include "chat/Emotion.h"

#include <QPixmap>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QMovie;

namespace vlk {

class TEmotionGridView : public QWidget {
    Q_OBJECT
public:
    explicit TEmotionGridView(QWidget* parent = nullptr);

    // The faces and their still pictures (one per face), shown from page on.
    void SetFaces(const std::vector<TEmotionInfo>* faces, std::vector<QPixmap> pictures, int page);
    int Hovered() const { return hovered_; }
    int Previewed() const { return previewed_; }
    QWidget* Preview() const;

    std::function<void(const TEmotionInfo& face)> OnChoose;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void Hover(int face);

    const std::vector<TEmotionInfo>* faces_ = nullptr;
    std::vector<QPixmap> pictures_;
    int page_ = 0;
    int hovered_ = -1;
    int previewed_ = -1;
    QWidget* preview_;
    QLabel* previewPicture_;
    QLabel* previewTip_;
    QMovie* movie_ = nullptr;
};

} // namespace vlk
