// The album drop-down's list on a screen with little room under it: it opens under the
// drop-down and ends above the bottom of the screen's free area, the rest of its rows scrolling.

#include "app/window/album_combo.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "tests/app/window/window_test_support.h"

namespace gallery {
namespace {

TEST(AlbumComboTest, RowsThatFit) {
  struct Case {
    int room, rowHeight, frame, want;
  } cases[] = {{200, 20, 4, 9}, {24, 20, 4, 1}, {10, 20, 4, 1}, {-50, 20, 4, 1}, {100, 0, 0, 100}};
  for (const Case& c : cases) {
    EXPECT_EQ(RowsThatFit(c.room, c.rowHeight, c.frame), c.want) << c.room << " " << c.rowHeight;
  }
}

TEST(AlbumComboTest, ListStaysOnTheScreenUnderTheDropDown) {
  testing::EnsureOffscreenApplication();
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  for (const int windowTop : {40, available.bottom() - 400, available.bottom() - 90}) {
    SCOPED_TRACE(windowTop);
    QWidget window;
    window.setGeometry(100, windowTop, 300, 80);
    AlbumCombo combo(&window);
    combo.setGeometry(10, 10, 120, 24);
    for (int i = 0; i < 500; ++i) combo.addItem(QString::number(1000 + i));
    combo.setCurrentIndex(250);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    combo.showPopup();
    QWidget* list = combo.view()->window();
    ASSERT_TRUE(testing::WaitUntil([&] { return list->isVisible(); }));
    const QRect shown = list->geometry();
    // Qt lays the list over the drop-down's last row of pixels.
    EXPECT_GE(shown.top(), combo.mapToGlobal(QPoint(0, combo.height() - 1)).y());
    EXPECT_LE(shown.bottom(), available.bottom());
    EXPECT_GE(combo.view()->height(), combo.view()->sizeHintForRow(0));  // a row at least
    combo.hidePopup();
  }
}

// A drop-down of ten ids (1000 … 1009) in a shown window, with room for its list under it.
struct ShownCombo {
  bool app = (testing::EnsureOffscreenApplication(), true);  // before any widget
  QWidget window;
  AlbumCombo combo{&window};

  ShownCombo() {
    window.setGeometry(100, 100, 300, 80);
    combo.setGeometry(10, 10, 120, 24);
    for (int i = 0; i < 10; ++i) combo.addItem(QString::number(1000 + i));
    window.show();
  }
};

// What a screen reader is told of the list's items: the current one is focused while the list is
// open, and no item at all while it is closed, whatever was chosen meanwhile.
TEST(AlbumComboTest, OnlyTheCurrentItemOfTheOpenListIsFocused) {
  ShownCombo shown;
  AlbumCombo& combo = shown.combo;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown.window));
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(combo.view());
  ASSERT_NE(list, nullptr);
  const auto focused = [&] {
    std::vector<int> rows;
    for (int i = 0; i < list->childCount(); ++i) {
      if (list->child(i)->state().focused) rows.push_back(i);
    }
    return rows;
  };
  combo.setCurrentIndex(3);
  EXPECT_EQ(focused(), std::vector<int>{});
  combo.showPopup();
  ASSERT_TRUE(testing::WaitUntil([&] { return combo.view()->isVisible(); }));
  EXPECT_EQ(focused(), std::vector<int>{3});
  QTest::keyClick(combo.view(), Qt::Key_Down);
  QTest::keyClick(combo.view(), Qt::Key_Down);
  EXPECT_EQ(focused(), std::vector<int>{5});
  combo.hidePopup();
  EXPECT_TRUE(testing::WaitUntil([&] { return focused().empty(); }));
  combo.setCurrentIndex(7);  // as "下一页" does, the list closed
  EXPECT_EQ(focused(), std::vector<int>{});
  combo.showPopup();
  ASSERT_TRUE(testing::WaitUntil([&] { return combo.view()->isVisible(); }));
  EXPECT_EQ(focused(), std::vector<int>{7});
  combo.hidePopup();
}

// Choosing in the open list, with the keys or the mouse, chooses that album, however the list
// hands its focus back afterwards.
TEST(AlbumComboTest, ChoosingInTheOpenListChoosesThatItem) {
  for (const bool byMouse : {false, true}) {
    SCOPED_TRACE(byMouse ? "mouse" : "keys");
    ShownCombo shown;
    AlbumCombo& combo = shown.combo;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown.window));
    std::vector<int> activated;
    QObject::connect(&combo, &QComboBox::activated, [&](int index) { activated.push_back(index); });
    combo.setCurrentIndex(3);
    combo.showPopup();
    ASSERT_TRUE(testing::WaitUntil([&] { return combo.view()->isVisible(); }));
    if (byMouse) {
      QAbstractItemView* list = combo.view();
      const QPoint at = list->visualRect(list->model()->index(5, 0)).center();
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    } else {
      QTest::keyClick(combo.view(), Qt::Key_Down);
      QTest::keyClick(combo.view(), Qt::Key_Down);
      QTest::keyClick(combo.view(), Qt::Key_Return);
    }
    ASSERT_TRUE(testing::WaitUntil([&] { return !combo.view()->isVisible(); }));
    EXPECT_EQ(activated, std::vector<int>{5});
    EXPECT_EQ(combo.currentIndex(), 5);
    EXPECT_EQ(combo.currentText(), QStringLiteral("1005"));
  }
}

}  // namespace
}  // namespace gallery
