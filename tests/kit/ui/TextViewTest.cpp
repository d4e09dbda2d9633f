/*
 * Checks how a text view puts edits to its delegate before making them, how it announces the ones
 * made, and when it takes the keyboard. The fixture's delegate records the range, the replacement
 * and the text before the edit, and answers with a switch that tests flip; an observer collects
 * the sender of each change notification. Tests type through the shared keyboard, so the view must
 * be first responder before the first key. Ranges are a start and a length in UTF-16 units.
 */
#include "kit/testing/ScreenEnvironment.h"

#include "kit/runtime/NotificationCenter.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/TextView.h"
#include "kit/ui/TextViewDelegate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kit {
namespace {

// The feedback form's way with its text view: it sees every edit before it is made.
struct Editor : TextViewDelegate {
    struct Edit {
        TextRange range;
        std::string replacement;
        // Read from the view inside the callback, which shows that the question comes before the
        // text changes.
        std::string textBefore;
    };
    std::vector<Edit> edits;
    bool allow = true;
    std::optional<bool> shouldChangeTextInRange(TextView& view, TextRange range,
                                                const std::string& text) override {
        edits.push_back({range, text, view.text()});
        return allow;
    }
};

class TextViewTest : public testing::ScreenEnvironment {
  protected:
    TextViewTest() {
        textView = make<TextView>(Rect{27, 80, 266, 150});
        textView->setContentInset({-1, 2, 48, 2});
        editor = std::make_shared<Editor>();
        textView->setDelegate(editor);
        window->addSubview(textView);
        NotificationCenter::defaultCenter().addObserver(
            {}, [this](const Notification& n) { changes.push_back(n.object.get()); },
            TextView::TextDidChangeNotification);
    }

    std::shared_ptr<TextView> textView;
    std::shared_ptr<Editor> editor;
    // Addresses of the notifications' senders, kept for comparing and not for use. The observer
    // filters by name alone, so a notification from another text view would show up here too.
    std::vector<void*> changes;
};

TEST_F(TextViewTest, EditsAreAskedForInUtf16UnitsAndAnnounced) {
    finger.tapAt({100, 150});
    ASSERT_TRUE(textView->isFirstResponder());
    Keyboard::shared().type("好");
    Keyboard::shared().type("😀");
    Keyboard::shared().pressReturn();
    Keyboard::shared().deleteBackward();
    Keyboard::shared().deleteBackward();

    ASSERT_EQ(editor->edits.size(), 5u);
    EXPECT_EQ(editor->edits[1].range, (TextRange{1, 0}));
    EXPECT_EQ(editor->edits[2].replacement, "\n");
    // Before this deletion the text has 1 + 2 + 1 = 4 units, so the line break is the single unit
    // at 3.
    EXPECT_EQ(editor->edits[3].range, (TextRange{3, 1}));
    // The emoji counts two units, as the character counters count.
    EXPECT_EQ(editor->edits[4].range, (TextRange{1, 2}));
    EXPECT_EQ(editor->edits[4].replacement, "");
    EXPECT_EQ(editor->edits[4].textBefore, "好😀");
    EXPECT_EQ(textView->text(), "好");
    // Five edits were allowed and made, so there are five notifications, all sent by this text
    // view.
    EXPECT_EQ(changes, std::vector<void*>(5, textView.get()));
}

TEST_F(TextViewTest, RefusedEditsAndEmptyDeletionsChangeNothing) {
    textView->becomeFirstResponder();
    // Deleting in an empty text is still put to the delegate.
    Keyboard::shared().deleteBackward();
    ASSERT_EQ(editor->edits.size(), 1u);
    EXPECT_EQ(editor->edits[0].range, (TextRange{0, 0}));
    EXPECT_EQ(editor->edits[0].replacement, "");

    editor->allow = false;
    Keyboard::shared().type("x");
    EXPECT_EQ(textView->text(), "");
    // Covers both edits so far: the allowed deletion had nothing to remove and the typed x was
    // refused, so neither is announced.
    EXPECT_TRUE(changes.empty());

    textView->setText("set by code");  // neither asked nor announced
    // The two are the empty deletion and the refused x; setText() has added none.
    EXPECT_EQ(editor->edits.size(), 2u);
    EXPECT_TRUE(changes.empty());
}

TEST_F(TextViewTest, EditsAtTheCaretAndCutsAreAskedForToo) {
    textView->becomeFirstResponder();
    Keyboard::shared().type("好😀b");
    // The text has 4 units, and the caret moves from the end to 3, between the emoji and the b.
    Keyboard::shared().moveCaret(TextInput::CaretMotion::Left);
    Keyboard::shared().deleteBackward();
    // The emoji before the caret goes, in its two units.
    EXPECT_EQ(editor->edits.back().range, (TextRange{1, 2}));
    EXPECT_EQ(textView->text(), "好b");
    Keyboard::shared().type("c");
    // After the deletion the caret stands at 1, and an insertion has length 0.
    EXPECT_EQ(editor->edits.back().range, (TextRange{1, 0}));
    EXPECT_EQ(textView->text(), "好cb");

    editor->allow = false;
    // With nothing selected the cut takes the whole text. It returns that text even when the
    // delegate refuses, so the result does not tell whether the text was removed.
    EXPECT_EQ(Keyboard::shared().cut(), "好cb");
    EXPECT_EQ(textView->text(), "好cb");
    editor->allow = true;
    Keyboard::shared().cut();
    EXPECT_EQ(editor->edits.back().range, (TextRange{0, 3}));
    EXPECT_EQ(textView->text(), "");
    // A refused edit leaves the caret where it was.
    Keyboard::shared().type("ab");
    editor->allow = false;
    Keyboard::shared().moveCaret(TextInput::CaretMotion::Start);
    // Refused at position 0. Had the caret moved on all the same, the y below would land after the
    // a instead of in front of it.
    Keyboard::shared().type("x");
    editor->allow = true;
    Keyboard::shared().type("y");
    EXPECT_EQ(textView->text(), "yab");
}

TEST_F(TextViewTest, OnlyAnEditableTextViewTakesTheKeyboard) {
    textView->becomeFirstResponder();
    // Done while the view holds the keyboard, so it has to give the keyboard up at once and not
    // just refuse it the next time.
    textView->setEditable(false);
    EXPECT_FALSE(Keyboard::shared().isVisible());
    EXPECT_FALSE(textView->becomeFirstResponder());
    finger.tapAt({100, 150});
    EXPECT_FALSE(textView->isFirstResponder());
}

}  // namespace
}  // namespace kit
