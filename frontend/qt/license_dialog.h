#ifndef FRONTEND_QT_LICENSE_DIALOG_H_
#define FRONTEND_QT_LICENSE_DIALOG_H_

#include <string>
#include <vector>

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace frontend::qt {

// The licence form: the text in a read-only box, Decline and Accept under
// it. Accept is the default button (Enter), Decline answers Esc, and the
// close box declines as well. Its geometry follows the font in use (see
// FormScale); resized, the text box takes the change and the buttons keep
// to the bottom right corner, and it never gets smaller than its design.
class LicenseDialog : public QDialog {
 public:
  // `caption` and `lines` are Windows-1252.
  LicenseDialog(const std::string& caption, const std::vector<std::string>& lines);

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  // The text box takes what the form has grown by; the buttons move with
  // the bottom right corner.
  void PlaceControls();

  QPlainTextEdit* memo_;
  QPushButton* accept_;
  QPushButton* decline_;
  // The controls' places at the smallest size.
  QSize designed_size_;
  QRect memo_place_;
  QRect accept_place_;
  QRect decline_place_;
};

}  // namespace frontend::qt

#endif  // FRONTEND_QT_LICENSE_DIALOG_H_
