#pragma once
// TfrmSelectEmotion: the emoticon picker. One tab per group (groups marked "_interest" are never
// offered), pages of 15 by 6 still pictures, a preview of the face under the mouse with its tip,
// and a click that hands the face over and closes. It closes when it loses the focus.
#include "chat/Emotion.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QTabBar;

namespace vlk {

class TEmotionGridView;

class TfrmSelectEmotion : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 456;
    static constexpr int kHeight = 240;

    TfrmSelectEmotion(const TEmotion& emotion, QWidget* owner);

    std::function<void(const TEmotionInfo& face)> OnSelectEmotion;

    // Opens with the top-left corner at the screen point, kept on that point's screen.
    void ShowAt(QPoint screen);

    int GroupCount() const;
    int Page() const { return page_; }
    int PageCount() const;
    QString PageText() const;
    TEmotionGridView* Grid() const { return grid_; }
    void SelectGroup(int tab);
    void NextPage();
    void PriorPage();

private:
    friend class TEmotionGridView;
    const TEmotionGroup* CurrentGroup() const;
    void ShowPage();
    void Choose(const TEmotionInfo& face);

    const TEmotion& emotion_;
    std::vector<int> groups_;
    int page_ = 0;
    QTabBar* tabs_;
    TEmotionGridView* grid_;
    QPushButton* btnPrior_;
    QPushButton* btnNext_;
    QLabel* lblPage_;
};

} // namespace vlk
