// When the run clicks into a browser's page to open a popup. Input that reaches a page before
// its first paint is dropped, so a click waits until the page has painted since it was last
// shown; and since one click may still be lost, it is sent once more if no popup was asked
// for within a while. Plain data, no CEF: the conversation feeds it and acts on its answers.
#ifndef MORV_CHILD_REAL_CEF_TEST_CLICK_TIMING_H_
#define MORV_CHILD_REAL_CEF_TEST_CLICK_TIMING_H_

namespace real_cef_test {

class ClickTiming {
 public:
  // How long after a click the run waits for the popup before clicking again.
  static constexpr int kRetryAfterMs = 3000;

  // The page reported that it is shown: what was painted before was another page.
  void OnShown() { painted_ = false; }
  // Each of the following answers true when a click is due now.
  bool OnPainted();
  // A click that should open a popup.
  bool Want();
  // The click's wait is over (kRetryAfterMs after it was sent): true to click once more.
  bool OnRetryDue();
  // The page asked for a popup: the click did what it was for.
  void OnPopupAsked() { wanted_ = false; }
  // The phase that wanted the click is over.
  void Forget() { wanted_ = false; }

  int ClicksSent() const { return clicks_; }

 private:
  bool SendIfDue();

  bool painted_ = false;
  bool wanted_ = false;
  int clicks_ = 0;
};

}  // namespace real_cef_test

#endif  // MORV_CHILD_REAL_CEF_TEST_CLICK_TIMING_H_
