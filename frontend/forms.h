#ifndef FRONTEND_FORMS_H_
#define FRONTEND_FORMS_H_

#include "frontend/frontend.h"

// The fixed texts of the program's two forms. They belong to the forms, not
// to the program's logic, and every front end shows the same ones.
namespace frontend::forms {

inline constexpr char kAcceptButton[] = "&Accept";
inline constexpr char kDeclineButton[] = "&Decline";

inline constexpr char kInstallCaption[] = "Installation";  // until the program sets its own
inline constexpr char kModuleNameLabel[] = "Module Name";
inline constexpr char kOverallProgressLabel[] = "Overall Progress";
inline constexpr char kCancelButton[] = "&Cancel";
inline constexpr int kOverallMax = 5;  // until the program sets the module count

inline const char* LabelCaption(FinalLabel label) {
  switch (label) {
    case FinalLabel::kCreateShortcuts: return "Creating Shortcuts";
    case FinalLabel::kIntegrateHelp: return "Integrating Help Files";
    case FinalLabel::kSetupComplete: return "Setup Complete";
  }
  return "";
}

}  // namespace frontend::forms

#endif  // FRONTEND_FORMS_H_
