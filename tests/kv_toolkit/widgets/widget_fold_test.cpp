// The animated fold: heights after set_content_layout, the end signals of the
// animation, turning back during a run, the state changers and the header row.
#include "kv/widgets/widget_fold.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A content of known height: one fixed-size widget.
QLayout* content_of_height(int height) {
    // The content the fixture folds: one widget of 200 × height in a layout without margins, so
    // the content's natural height is exactly height, 120 in every fixture.
    auto* layout = new QVBoxLayout();
    layout->setContentsMargins(0, 0, 0, 0);
    auto* block = new QWidget();
    block->setFixedSize(200, height);
    layout->addWidget(block);
    return layout;
}

// Puts the three signals into events in the order they are emitted, gives the fold 120 pixels of
// content and shows it in a 300 × 400 window. A null button leaves the fold to make its own header
// checkbox.
struct fold_fixture {
    explicit fold_fixture(bool open, int duration = 300, QAbstractButton* button = nullptr)
        : fold("Navigator", button, duration, open, nullptr) {
        QObject::connect(&fold, &kv::widget_fold::opened, [this] { events.push_back("opened"); });
        QObject::connect(&fold, &kv::widget_fold::closed, [this] { events.push_back("closed"); });
        QObject::connect(&fold, &kv::widget_fold::state_changed,
                         [this](bool open) { events.push_back(open ? "state true" : "state false"); });
        fold.set_content_layout(content_of_height(120));
        // In a window, as in the program: a window's own height is the platform's.
        auto* layout = new QVBoxLayout(&window);
        // With no size constraint and a trailing stretch, the window neither shrinks to the fold
        // nor hands it the spare height, so the fold keeps the height it pins with its minimum and
        // maximum.
        layout->setSizeConstraint(QLayout::SetNoConstraint);
        layout->addWidget(&fold);
        layout->addStretch(1);
        window.resize(300, 400);
        window.show();
    }
    QScrollArea* content() { return fold.findChild<QScrollArea*>("kv--widget_fold.scroll"); }
    // The first button child is the header: the fold's own checkbox, or the caller's button.
    QAbstractButton* header() { return fold.findChild<QAbstractButton*>(); }
    void click() {
        QAbstractButton* button = header();
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
    }
    bool wait_for_end() {
        // The spy listens only from this call on, so it catches the state_changed that ends a run
        // still going. A run that ended before the call is missed, and the wait fails after ten
        // seconds.
        QSignalSpy changed(&fold, &kv::widget_fold::state_changed);
        return changed.wait(10000);
    }

    // window is declared before fold, so fold is destroyed first and leaves the window it was laid
    // out in. In the other order the window would delete fold, a member it does not own, as its
    // child.
    QWidget window;
    kv::widget_fold fold;
    std::vector<std::string> events;
};

// As the main window builds it: open, 300 ms.
TEST(widget_fold, an_open_fold_shows_its_content_and_closes_on_a_click) {
    fold_fixture f(true);
    ASSERT_NE(f.content(), nullptr);
    EXPECT_EQ(f.content()->maximumHeight(), 120);
    const int open_height = f.fold.maximumHeight();
    // At rest, the minimum and maximum are equal, so the height is pinned to open_height.
    EXPECT_EQ(f.fold.minimumHeight(), open_height);
    EXPECT_EQ(f.fold.height(), open_height);
    EXPECT_EQ(f.content()->height(), 120);
    EXPECT_FALSE(f.fold.is_folded());

    f.click();
    EXPECT_TRUE(f.fold.is_folded()) << "the state changes at once";
    EXPECT_TRUE(f.events.empty()) << "the signals wait for the animation";
    ASSERT_TRUE(f.wait_for_end());
    // Closing emits closed before state false. Afterwards the fold is exactly 120 shorter; for
    // example, 162 open becomes 42 closed.
    EXPECT_EQ(f.events, (std::vector<std::string>{"closed", "state false"}));
    EXPECT_EQ(f.content()->maximumHeight(), 0);
    EXPECT_EQ(f.fold.maximumHeight(), open_height - 120);
    EXPECT_EQ(f.fold.minimumHeight(), open_height - 120);

    f.click();
    ASSERT_TRUE(f.wait_for_end());
    EXPECT_EQ(f.events, (std::vector<std::string>{"closed", "state false", "opened", "state true"}));
    EXPECT_EQ(f.fold.maximumHeight(), open_height);
    EXPECT_EQ(f.content()->maximumHeight(), 120);
}

TEST(widget_fold, a_second_click_during_the_run_turns_back) {
    // A long run: a busy machine may not come back to the test for a while,
    // and the second click must still fall inside it.
    fold_fixture f(true, 2000);
    const int open_height = f.fold.maximumHeight();
    f.click();
    // Waits until more than 30 of the 120 pixels have gone, so the run has visibly begun before
    // the second click.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.fold.maximumHeight() < open_height - 30; }, 10000));
    const int turned_at = f.fold.maximumHeight();
    // Once the height has reached open_height - 120, the run is over. A second click would then
    // start a new run instead of turning this one back.
    ASSERT_GT(turned_at, open_height - 120) << "the run ended before the second click";
    f.click();
    EXPECT_FALSE(f.fold.is_folded());
    ASSERT_TRUE(f.wait_for_end());
    // The turned run never signals closing. Only the end of its final direction is signalled.
    EXPECT_EQ(f.events, (std::vector<std::string>{"opened", "state true"}));
    EXPECT_EQ(f.fold.maximumHeight(), open_height);
}

TEST(widget_fold, a_fold_built_closed_shows_only_its_header) {
    fold_fixture f(false, 40);
    EXPECT_EQ(f.content()->maximumHeight(), 0);
    EXPECT_EQ(f.content()->height(), 0);
    EXPECT_TRUE(f.fold.is_folded());
    const int closed_height = f.fold.height();
    // The closed height is the header's size hint plus 10, the 5 + 5 vertical margins of the
    // header row. A hint of 22 gives 32.
    EXPECT_EQ(closed_height, f.header()->sizeHint().height() + 10);

    f.fold.open();
    ASSERT_TRUE(f.wait_for_end());
    EXPECT_EQ(f.events, (std::vector<std::string>{"opened", "state true"}));
    EXPECT_EQ(f.content()->maximumHeight(), 120);
    // Opening adds exactly the 120 of content to the closed height.
    EXPECT_EQ(f.fold.maximumHeight(), closed_height + 120);

    f.fold.set_folded(true);
    ASSERT_TRUE(f.wait_for_end());
    EXPECT_EQ(f.content()->maximumHeight(), 0);
    EXPECT_EQ(f.fold.maximumHeight(), closed_height);
}

// Each changer goes through the button's clicked signal, or does nothing.
TEST(widget_fold, state_changers_click_only_on_a_change) {
    struct row {
        const char* name;
        bool start_open;
        std::function<void(kv::widget_fold&)> act;
        int clicks;
        bool folded_after;
    };
    const std::vector<row> rows = {
        {"open on open", true, [](kv::widget_fold& w) { w.open(); }, 0, false},
        {"close on closed", false, [](kv::widget_fold& w) { w.close(); }, 0, true},
        {"set_folded(false) on open", true, [](kv::widget_fold& w) { w.set_folded(false); }, 0, false},
        {"close on open", true, [](kv::widget_fold& w) { w.close(); }, 1, true},
        {"open on closed", false, [](kv::widget_fold& w) { w.open(); }, 1, false},
        {"set_folded(true) on open", true, [](kv::widget_fold& w) { w.set_folded(true); }, 1, true},
        {"toggle on open", true, [](kv::widget_fold& w) { w.toggle(); }, 1, true},
        {"toggle on closed", false, [](kv::widget_fold& w) { w.toggle(); }, 1, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // A fresh fold for each row, with a 20 ms run so the rows finish quickly.
        fold_fixture f(r.start_open, 20);
        QSignalSpy clicked(f.header(), &QAbstractButton::clicked);
        r.act(f.fold);
        EXPECT_EQ(clicked.count(), r.clicks);
        if (r.clicks == 1) {
            // The clicked argument is the button's checked state, true for open, so it is the
            // opposite of folded_after.
            EXPECT_EQ(clicked.at(0).at(0).toBool(), !r.folded_after);
        }
        EXPECT_EQ(f.fold.is_folded(), r.folded_after);
        if (r.clicks == 1) {
            EXPECT_TRUE(f.wait_for_end());
        } else {
            // Twice the run's length: a run started by this changer would have signalled its end
            // by now.
            QTest::qWait(40);
            EXPECT_TRUE(f.events.empty());
        }
    }
}

TEST(widget_fold, the_title_is_a_label_only_beside_a_callers_button) {
    kv::widget_fold made("Histogram");
    auto* box = made.findChild<QCheckBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Histogram");
    EXPECT_TRUE(box->isCheckable());
    // With only a title, the fold makes a checkable checkbox that carries the title and starts
    // checked, that is open.
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(made.findChildren<QLabel*>().isEmpty());

    auto* button = new QPushButton("x");
    // The caller's button is made checkable and set to the start state (unchecked here, closed).
    // The title goes into a separate label.
    kv::widget_fold given("Histogram", button, 300, false);
    EXPECT_TRUE(button->isCheckable());
    EXPECT_FALSE(button->isChecked());
    const auto labels = given.findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0]->text(), "Histogram");
    QHBoxLayout* row = given.get_fold_row_layout();
    ASSERT_EQ(row->count(), 3);
    EXPECT_EQ(row->itemAt(0)->widget(), button);
    EXPECT_EQ(row->itemAt(1)->widget(), labels[0]);
    EXPECT_NE(row->itemAt(2)->spacerItem(), nullptr);
}

TEST(widget_fold, header_insertion_positions) {
    kv::widget_fold fold("Navigator");
    QHBoxLayout* row = fold.get_fold_row_layout();
    EXPECT_EQ(row->contentsMargins(), QMargins(10, 5, 10, 5));
    EXPECT_EQ(row->spacing(), 10);
    auto* first = new QWidget();
    auto* second = new QWidget();
    auto* right = new QWidget();
    auto* far_right = new QWidget();
    // Before-stretch inserts go just ahead of the stretch, in call order. The stretch and
    // alignment arguments reach the layout item at index 2.
    fold.insert_into_header_before_stretch(first);
    fold.insert_into_header_before_stretch(second, 2, Qt::AlignTop);
    // After-stretch inserts append at the end of the row.
    fold.insert_into_header_after_stretch(right);
    fold.insert_into_header_after_stretch(far_right);
    ASSERT_EQ(row->count(), 6);
    EXPECT_NE(qobject_cast<QCheckBox*>(row->itemAt(0)->widget()), nullptr);
    EXPECT_EQ(row->itemAt(1)->widget(), first);
    EXPECT_EQ(row->itemAt(2)->widget(), second);
    EXPECT_EQ(row->stretch(2), 2);
    EXPECT_EQ(row->itemAt(2)->alignment(), Qt::AlignTop);
    EXPECT_NE(row->itemAt(3)->spacerItem(), nullptr);
    EXPECT_EQ(row->itemAt(4)->widget(), right);
    EXPECT_EQ(row->itemAt(5)->widget(), far_right);
}

TEST(widget_fold, style_sheets) {
    kv::widget_fold fold("Navigator");
    EXPECT_EQ(fold.styleSheet(), "*{color:rgb(150,150,150);}");
    auto* box = fold.findChild<QCheckBox*>();
    EXPECT_TRUE(box->styleSheet().contains("image:url(:/gui/fold_open.png)"));
    // The alternate design replaces the checkbox's whole sheet.
    fold.set_alternate_button_design();
    EXPECT_EQ(box->styleSheet(),
              "QCheckBox{font-size:16px;spacing:7px;}QCheckBox::indicator:unchecked{image:url(:/gui/checkbox/"
              "icon_arrow_down_2.png);width:14px;height:14px;}QCheckBox::indicator:checked  {image:url(:/gui/"
              "checkbox/icon_arrow_up_2.png);width:14px;height:14px;}QToolTip{border:1px solid rgb(99,99,99);"
              "background-image:none;background-color:rgb(47,47,47);}");
    auto* content = fold.findChild<QScrollArea*>("kv--widget_fold.scroll");
    ASSERT_NE(content, nullptr);
    // The frameless scroll area has a fixed vertical policy, so it takes the heights the fold sets
    // on it.
    EXPECT_EQ(content->frameStyle(), 0);
    EXPECT_EQ(content->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
}

}  // namespace
