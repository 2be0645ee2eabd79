// A form: the controls of one page, their values between requests, and the page they render to.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/webpack/controls.h"
#include "platform/webpack/form_post.h"

namespace natalfit::platform::webpack {

class TIWAppForm;
using TFormEvent = std::function<void(TIWAppForm& sender)>;

class TIWAppForm {
 public:
  TIWAppForm() = default;
  virtual ~TIWAppForm() = default;
  TIWAppForm(const TIWAppForm&) = delete;
  TIWAppForm& operator=(const TIWAppForm&) = delete;

  int Width = 0;
  int Height = 0;
  std::string Title;  // the page title; the application's name when empty
  std::string Lang = "en";  // the page's language (the html element's lang attribute)
  // The name of the control that has the focus when the page loads; empty for none. A post sets it
  // to the control that had the focus when the page was submitted.
  std::string ActiveControl;
  // Run by the application after the form is made and before it is destroyed.
  TFormEvent OnCreate;
  TFormEvent OnDestroy;

  // Adds a control owned by the form; controls render in the order they were added, later ones
  // on top. The name must be an identifier (letters, digits, '_', not starting with a digit or
  // '_') and unique in the form; std::invalid_argument otherwise.
  template <class Control>
  Control* Add(std::string name) {
    static_assert(std::is_base_of_v<TIWControl, Control>);
    CheckNewName(name);
    auto control = std::make_unique<Control>(std::move(name));
    Control* raw = control.get();
    controls_.push_back(std::move(control));
    return raw;
  }

  TIWControl* FindControl(std::string_view name) const;
  const std::vector<std::unique_ptr<TIWControl>>& Controls() const { return controls_; }

  // Applies every posted control value (converted to code page 1251), leaving controls without
  // a field as they are, and takes the focused control from the post (none when it names no
  // control of the form).
  void ApplyPost(const TFormFields& fields);
  // Runs the handler of the list change that the post carries as not yet submitted, if it names a
  // list other than the event's control, then the handler of the event that the post names, if
  // any. Exceptions pass through (a failing change leaves the event unfired).
  void FireNamedEvent(const TFormFields& fields);

  // The whole page: the controls inside a form that posts to action_url, then an alert per
  // message (code page 1251 texts).
  std::string RenderPage(std::string_view title, std::string_view action_url,
                         const std::vector<std::string>& alerts) const;

 private:
  void CheckNewName(const std::string& name) const;

  std::vector<std::unique_ptr<TIWControl>> controls_;
};

}  // namespace natalfit::platform::webpack
