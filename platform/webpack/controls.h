// The controls a form is made of, with their HTML. Texts are code page 1251 (see page_text.h);
// positions and sizes are pixels within the form, fonts are in points.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace natalfit::platform::webpack {

// A colour as 0x00BBGGRR, or one of the special values below.
using TColor = std::uint32_t;
inline constexpr TColor kColorDefault = 0x20000000;  // the page's or the browser's own
inline constexpr TColor kColorRed = 0x000000FF;
inline constexpr TColor kColorBlue = 0x00FF0000;
inline constexpr TColor kColorButtonFace = 0xFF00000F;

// The CSS form of a colour: "#RRGGBB", a system colour name, or "" for the default.
std::string CssColor(TColor color);

struct TIWFont {
  int Size = 10;  // points
  bool Bold = false;
  bool Italic = false;
  TColor Color = kColorDefault;
};

enum class TAlignment { Left, Center, Right };

// The hidden field that names the control whose event a post fires, and the page's script
// function that fills it and submits the form.
inline constexpr std::string_view kEventField = "_event";
inline constexpr std::string_view kSubmitFunction = "nfSubmit";
// The hidden field that names a list whose change the visitor made from the keyboard and that had
// not been submitted yet when another control submitted the page; its change fires first.
inline constexpr std::string_view kChangeField = "_change";
// The hidden field that names the control that had the focus when the page was submitted; the
// page that comes back gives that control the focus again.
inline constexpr std::string_view kFocusField = "_focus";

class TIWControl;
using TNotifyEvent = std::function<void(TIWControl& sender)>;

class TIWControl {
 public:
  explicit TIWControl(std::string name) : name_(std::move(name)) {}
  virtual ~TIWControl() = default;
  TIWControl(const TIWControl&) = delete;
  TIWControl& operator=(const TIWControl&) = delete;

  const std::string& Name() const { return name_; }
  void SetBounds(int left, int top, int width, int height);

  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  TIWFont Font;
  int Tag = 0;
  // The name a screen reader gives an input control (its aria-label), taken from the caption
  // beside it; empty for none.
  std::string AccessibleName;

  // Appends the control's HTML.
  virtual void Render(std::string& out) const = 0;
  // Applies the value posted under the control's name (already in code page 1251). A value the
  // control cannot take is ignored.
  virtual void ApplyPosted(std::string_view /*value*/) {}
  // Runs the handler of the event a post names by this control; false when it has none.
  virtual bool Fire() { return false; }

 protected:
  // The style attribute's content: position, size (width only when with_width) and font.
  std::string BaseStyle(bool with_width) const;
  // The same, appended to `out`.
  void AppendBaseStyle(std::string& out, bool with_width) const;

 private:
  std::string name_;
};

class TIWEdit : public TIWControl {
 public:
  using TIWControl::TIWControl;
  // Posted text longer than this is cut.
  static constexpr std::size_t kMaxLength = 255;

  std::string Text;

  void Render(std::string& out) const override;
  void ApplyPosted(std::string_view value) override;
};

class TIWComboBox : public TIWControl {
 public:
  using TIWControl::TIWControl;

  const std::vector<std::string>& Items() const { return items_; }
  // Adds at the end, or at its sorted place when Sorted.
  void AddItem(std::string item);
  // Removes every item; the index becomes -1.
  void ClearItems();
  int ItemIndex() const { return item_index_; }
  // An index outside -1..Count-1 selects nothing (-1).
  void SetItemIndex(int index);
  // The selected item's text, "" when none is selected.
  std::string Text() const;

  bool RequireSelection = true;
  std::string NoSelectionText = "-- No Selection --";
  bool Sorted = false;
  bool Editable = true;  // false renders the list disabled
  // When set, choosing an item submits the page and names this control's change: at once by mouse
  // or touch; from the keyboard (type-ahead, arrow keys) on Enter, on leaving the list, or after
  // the keys have rested for kKeyRestMs.
  TNotifyEvent OnChange;
  static constexpr int kKeyRestMs = 1000;

  void Render(std::string& out) const override;
  // Takes a decimal index of -1 or 0..Count-1; anything else, or any value while the list is not
  // editable, leaves the selection as it is.
  void ApplyPosted(std::string_view value) override;
  bool Fire() override;

 private:
  // The options of the items as the page shows them with none selected, and where in that text
  // each option's " selected" goes (just after its value). Built on the first render after the
  // items changed; a control belongs to one session, whose lock its renders run under.
  void BuildOptions() const;

  std::vector<std::string> items_;
  int item_index_ = -1;
  mutable std::string options_;
  mutable std::vector<std::size_t> option_marks_;
  mutable bool options_built_ = false;
};

class TIWLabel : public TIWControl {
 public:
  using TIWControl::TIWControl;

  std::string Caption;
  // The label is as wide as its text; Width is then not applied.
  bool AutoSize = true;

  void Render(std::string& out) const override;
};

class TIWButton : public TIWControl {
 public:
  using TIWControl::TIWControl;

  std::string Caption;
  std::string Hint;  // shown as the tooltip
  TColor Color = kColorButtonFace;
  TNotifyEvent OnClick;

  void Render(std::string& out) const override;
  bool Fire() override;
};

// A rectangle of static text.
class TIWRectangle : public TIWControl {
 public:
  using TIWControl::TIWControl;

  std::string Text;
  TAlignment Alignment = TAlignment::Left;

  void Render(std::string& out) const override;
};

// A link that opens in a new window without telling the target where it came from (the page's
// address holds the session).
class TIWURL : public TIWControl {
 public:
  using TIWControl::TIWControl;

  std::string Caption;
  std::string URL;

  void Render(std::string& out) const override;
};

}  // namespace natalfit::platform::webpack
