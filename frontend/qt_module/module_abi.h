#ifndef FRONTEND_QT_MODULE_MODULE_ABI_H_
#define FRONTEND_QT_MODULE_MODULE_ABI_H_

// The boundary between the program and the Qt front end module it loads at
// run time. The program links its C++ runtime in; the module uses the
// system's, with Qt. Two runtimes share no objects and no exceptions, so
// only C types cross: texts as pointer and length (Windows-1252, copied by
// the receiver), numbers, opaque handles and function pointers. Every call
// returns a status; an exception never leaves either side.

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Raised whenever a function below changes its meaning, so a setup file
// never runs a module built for another program.
#define SETUP_QT_MODULE_ABI_VERSION 2

// The module's one exported symbol: returns its table of functions.
#define SETUP_QT_MODULE_ENTRY "setup_qt_module"

enum SetupQtStatus {
  SETUP_QT_OK = 0,
  // A program callback failed; the program holds the error and raises it
  // again once the call that led to the callback returns this.
  SETUP_QT_PROGRAM_ERROR = 1,
  // The module failed; last_error tells why.
  SETUP_QT_FAILED = 2,
};

typedef struct SetupQtText {
  const char* data;
  size_t size;
} SetupQtText;

typedef struct SetupQtUi SetupQtUi;          // the front end
typedef struct SetupQtWindow SetupQtWindow;  // an installation window

// The installation window's events, handled by the program. They return a
// SetupQtStatus: SETUP_QT_PROGRAM_ERROR when the handler raised.
typedef struct SetupQtEvents {
  void* context;
  int (*start_install)(void* context);
  int (*cancel_click)(void* context);
} SetupQtEvents;

typedef struct SetupQtModule {
  uint32_t abi_version;

  // Opens the front end when Qt can show windows here; otherwise returns
  // null with the reason in `why` (NUL-terminated, cut to `why_size`).
  // The command line is copied: Qt takes its own options from it.
  SetupQtUi* (*open)(int argc, char** argv, char* why, size_t why_size);
  void (*close)(SetupQtUi* ui);
  // Why the last call that returned SETUP_QT_FAILED failed.
  const char* (*last_error)(SetupQtUi* ui);

  int (*set_application_title)(SetupQtUi* ui, SetupQtText title);
  int (*message_box)(SetupQtUi* ui, int owner, SetupQtText text, SetupQtText caption,
                     unsigned style, int* answer);
  int (*license_dialog)(SetupQtUi* ui, SetupQtText caption, const SetupQtText* lines,
                        size_t count, int* result);
  // `events` is copied; its context must outlive the window.
  int (*create_install_window)(SetupQtUi* ui, const SetupQtEvents* events,
                               SetupQtWindow** window);
  void (*destroy_install_window)(SetupQtWindow* window);
  int (*run_message_loop)(SetupQtUi* ui, SetupQtWindow* window);
  int (*process_messages)(SetupQtUi* ui);
  int (*set_cursor)(SetupQtUi* ui, int cursor);

  // The installation window; `what` picks the call for the calls that take
  // one number (SetupQtWindowNumber).
  int (*set_caption)(SetupQtWindow* window, SetupQtText caption);
  int (*set_module_name)(SetupQtWindow* window, SetupQtText name);
  int (*set_number)(SetupQtWindow* window, int what, int value);
  int (*set_label_style)(SetupQtWindow* window, int label, int style);
  int (*show_final_panel)(SetupQtWindow* window);
  int (*post_start_install)(SetupQtWindow* window);
  int (*close_window)(SetupQtWindow* window);
} SetupQtModule;

enum SetupQtWindowNumber {
  SETUP_QT_MODULE_PROGRESS = 0,
  SETUP_QT_OVERALL_MAX = 1,
  SETUP_QT_OVERALL_POSITION = 2,
  SETUP_QT_CANCEL_ENABLED = 3,
  SETUP_QT_LABEL_HIDDEN = 4,  // the value is the label
};

typedef const SetupQtModule* (*SetupQtModuleEntry)(void);

#ifdef __cplusplus
}
#endif

#endif  // FRONTEND_QT_MODULE_MODULE_ABI_H_
