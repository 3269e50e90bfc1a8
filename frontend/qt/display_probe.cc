#include "frontend/qt/display_probe.h"

#include <dlfcn.h>

#include <cstdlib>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QPluginLoader>

namespace frontend::qt {

namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t end; (end = text.find(separator, start)) != std::string::npos; start = end + 1)
    parts.push_back(text.substr(start, end - start));
  parts.push_back(text.substr(start));
  return parts;
}

// A symbol of a system library, loaded the way Qt's own plug-ins load it.
template <typename Function>
Function LibrarySymbol(const char* library, const char* name) {
  void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
  return handle != nullptr ? reinterpret_cast<Function>(dlsym(handle, name)) : nullptr;
}

// Asks the X server for a connection as Qt's X11 plug-in does, with the
// display and the authority that Qt would use.
bool XServerAnswers() {
  auto connect = LibrarySymbol<void* (*)(const char*, int*)>("libxcb.so.1", "xcb_connect");
  auto has_error = LibrarySymbol<int (*)(void*)>("libxcb.so.1", "xcb_connection_has_error");
  auto disconnect = LibrarySymbol<void (*)(void*)>("libxcb.so.1", "xcb_disconnect");
  if (connect == nullptr || has_error == nullptr || disconnect == nullptr) return false;
  void* connection = connect(nullptr, nullptr);
  const bool answered = has_error(connection) == 0;
  disconnect(connection);
  return answered;
}

bool WaylandServerAnswers() {
  // A display named by a relative name lives in the runtime folder; without
  // one the library would only print a complaint of its own.
  if (Environment("WAYLAND_DISPLAY").rfind('/', 0) != 0 && Environment("XDG_RUNTIME_DIR").empty())
    return false;
  const char* library = "libwayland-client.so.0";
  auto connect = LibrarySymbol<void* (*)(const char*)>(library, "wl_display_connect");
  auto disconnect = LibrarySymbol<void (*)(void*)>(library, "wl_display_disconnect");
  if (connect == nullptr || disconnect == nullptr) return false;
  void* display = connect(nullptr);
  if (display == nullptr) return false;
  disconnect(display);
  return true;
}

// Whether one of Qt's platform plug-ins answers to `key` and loads with the
// libraries it needs, the search Qt makes when it opens its platform.
bool PluginLoads(const std::string& key) {
  const QString wanted = QString::fromStdString(key);
  for (const QString& folder : QCoreApplication::libraryPaths()) {
    const QDir platforms(folder + QStringLiteral("/platforms"));
    for (const QString& file : platforms.entryList(QDir::Files)) {
      QPluginLoader plugin(platforms.filePath(file));
      const QJsonArray keys =
          plugin.metaData().value("MetaData").toObject().value("Keys").toArray();
      for (const auto& k : keys) {
        if (k.toString().compare(wanted, Qt::CaseInsensitive) == 0 && plugin.load()) return true;
      }
    }
  }
  return false;
}

// Empty when the platform `entry` of QT_QPA_PLATFORM can be used, else why
// not.
std::string WhyNot(const std::string& entry) {
  const std::string key = entry.substr(0, entry.find(':'));
  if (key == "xcb" && !XServerAnswers())
    return "cannot connect to the X display \"" + Environment("DISPLAY") + "\"";
  if (key.compare(0, 7, "wayland") == 0 && !WaylandServerAnswers()) {
    const std::string name = Environment("WAYLAND_DISPLAY");
    return "cannot connect to the Wayland display \"" + (name.empty() ? "wayland-0" : name) + "\"";
  }
  if (!PluginLoads(key)) return "Qt has no working \"" + key + "\" platform plug-in";
  return "";
}

}  // namespace

DisplayChoice ChooseDisplay() {
  std::vector<std::string> entries;
  const std::string requested = Environment("QT_QPA_PLATFORM");
  if (!requested.empty()) {
    entries = Split(requested, ';');
  } else {
    if (!Environment("WAYLAND_DISPLAY").empty()) entries.push_back("wayland");
    if (!Environment("DISPLAY").empty()) entries.push_back("xcb");
  }
  DisplayChoice choice;
  for (const std::string& entry : entries) {
    if (entry.empty()) continue;
    const std::string why = WhyNot(entry);
    if (why.empty()) {
      choice.platforms += (choice.platforms.empty() ? "" : ";") + entry;
    } else {
      choice.why_not += (choice.why_not.empty() ? "" : "; ") + why;
    }
  }
  if (!choice.platforms.empty()) {
    choice.why_not.clear();
  } else if (choice.why_not.empty()) {
    choice.why_not = "no display is named";
  }
  return choice;
}

}  // namespace frontend::qt
