// The grid fold: the row of its cell shrinks to the title row and comes back,
// at once, with folded() telling the new state; outside a grid it only
// switches its state.
#include "kv/widgets/qt_widget_fold.h"
#include "kv/widgets/qt_layout.h"

#include "test_support.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

namespace p = kv::qt::property;

// A window of one column: a label, the fold in a row of 200, a label below.
struct window_with_fold {
    window_with_fold(QPushButton* button = nullptr) {
        grid = new kv::qt::layout(&window, 1);
        grid->add(new QLabel("above"), p::row_height = 30);
        fold = grid->add(new kv::qt::widget_fold("Section", button, 1.0, 25), p::row_height = 200);
        below = grid->add(new QLabel("below"), p::row_height = 30);
        fold->content_layout->add(new QLabel("content"), p::row_height = 20);
        window.resize(300, 400);
        window.show();
    }
    void click() { QTest::mouseClick(fold->fold_button, Qt::LeftButton); }

    QWidget window;
    kv::qt::layout* grid;
    kv::qt::widget_fold* fold;
    QLabel* below;
};

TEST(qt_widget_fold, its_grid) {
    kv::qt::widget_fold fold("Section");
    EXPECT_TRUE(fold.own_button);
    EXPECT_EQ(fold.fold_button->text(), "fold");
    const auto& cells = fold.main_layout->cells;
    EXPECT_EQ(cells.at({0, 0}).widget(), fold.fold_button);
    EXPECT_EQ(fold.main_layout->row_heights.at(0), 25);
    EXPECT_EQ(fold.main_layout->column_widths.at(0), fold.fold_button->sizeHint().width() - 20);
    const kv::qt::cell& content = cells.at({0, 1});
    EXPECT_EQ(content.column_span, 2);
    EXPECT_EQ(content.height, 400);
    EXPECT_EQ(content.margin_top, 0);
    EXPECT_EQ(content.widget()->layout(), fold.content_layout);
    EXPECT_EQ(cells.at({1, 0}).widget()->layout(), fold.title_layout);
    ASSERT_EQ(fold.title_layout->count(), 1);
    EXPECT_EQ(static_cast<QLabel*>(fold.title_layout->itemAt(0)->widget())->text(), "Section");

    kv::qt::widget_fold untitled("");
    EXPECT_EQ(untitled.title_layout->count(), 0);
}

TEST(qt_widget_fold, the_content_keeps_the_open_rows_height) {
    window_with_fold w;
    QTest::qWait(0);
    EXPECT_EQ(w.fold->main_layout->cells.at({0, 1}).height, 200);
}

TEST(qt_widget_fold, a_click_folds_the_row_at_once_and_a_second_restores_it) {
    window_with_fold w;
    QSignalSpy folded(w.fold, &kv::qt::widget_fold::folded);
    EXPECT_EQ(w.fold->height(), 200);
    EXPECT_EQ(w.below->y(), 230);

    w.click();
    EXPECT_TRUE(w.fold->is_folded_now);
    EXPECT_EQ(w.fold->saved_row_height, 200);
    EXPECT_EQ(w.grid->row_heights.at(1), 25);
    // Laid out without a turn of the event loop.
    EXPECT_EQ(w.fold->height(), 25);
    EXPECT_EQ(w.below->y(), 55);
    EXPECT_EQ(w.fold->fold_button->text(), "unfold");
    ASSERT_EQ(folded.count(), 1);
    EXPECT_FALSE(folded.at(0).at(0).toBool());

    w.click();
    EXPECT_FALSE(w.fold->is_folded_now);
    EXPECT_EQ(w.grid->row_heights.at(1), 200);
    EXPECT_EQ(w.below->y(), 230);
    EXPECT_EQ(w.fold->fold_button->text(), "fold");
    ASSERT_EQ(folded.count(), 2);
    EXPECT_TRUE(folded.at(1).at(0).toBool());
    EXPECT_EQ(w.window.size(), QSize(300, 400)) << "the window keeps its size";
}

TEST(qt_widget_fold, a_callers_button_keeps_its_text) {
    window_with_fold w(new QPushButton("Details"));
    EXPECT_FALSE(w.fold->own_button);
    w.click();
    EXPECT_EQ(w.grid->row_heights.at(1), 25);
    EXPECT_EQ(w.fold->fold_button->text(), "Details");
}

// A row without a height of its own shares the rest; folded, it gets the title
// row's height, and unfolded it shares again.
TEST(qt_widget_fold, a_shared_row_comes_back_shared) {
    QWidget window;
    auto* grid = new kv::qt::layout(&window, 1);
    auto* fold = grid->add(new kv::qt::widget_fold("Section"));
    window.resize(200, 300);
    window.show();
    QTest::mouseClick(fold->fold_button, Qt::LeftButton);
    EXPECT_EQ(fold->saved_row_height, 0);
    EXPECT_EQ(fold->height(), 25);
    QTest::mouseClick(fold->fold_button, Qt::LeftButton);
    EXPECT_EQ(fold->height(), 300);
}

TEST(qt_widget_fold, outside_a_grid_it_only_switches_its_state) {
    kv::qt::widget_fold fold("Alone");
    fold.show();
    QSignalSpy folded(&fold, &kv::qt::widget_fold::folded);
    const std::string said = test_support::capture_stderr([&] {
        QTest::mouseClick(fold.fold_button, Qt::LeftButton);
        QTest::qWait(0);
    });
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_TRUE(fold.is_folded_now);
    EXPECT_EQ(fold.fold_button->text(), "unfold");
    ASSERT_EQ(folded.count(), 1);
    EXPECT_FALSE(folded.at(0).at(0).toBool());
    EXPECT_EQ(fold.main_layout->cells.at({0, 1}).height, 400) << "the timers leave the content alone";
}

}  // namespace

namespace {

// The texts are filed under the class's full name, which is what the catalogue holds.
TEST(qt_widget_fold, german_button_texts) {
    QTranslator german;
    if (!german.load(":/translations/toolkit_de")) GTEST_SKIP() << "no toolkit catalogue in this program";
    QCoreApplication::installTranslator(&german);
    kv::qt::widget_fold fold("Abschnitt");
    EXPECT_EQ(fold.fold_button->text(), "einklappen");
    QTest::mouseClick(fold.fold_button, Qt::LeftButton);
    EXPECT_EQ(fold.fold_button->text(), "ausklappen");
    QCoreApplication::removeTranslator(&german);
}

}  // namespace
