#include "app/startup/platform_plugins.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QString>
#include <QStringList>

#include "platform/ascii_case.h"

namespace gallery {
namespace {

// The interface a platform plugin declares; Qt matches its keys without regard to case.
constexpr char kPlatformInterface[] = "org.qt-project.Qt.QPA.QPlatformIntegrationFactoryInterface";

void AddIfFolder(const QString& folder, std::vector<std::string>& folders) {
  if (!folder.isEmpty() && QDir(folder).exists()) folders.push_back(folder.toStdString());
}

}  // namespace

std::vector<std::string> PlatformPluginFolders() {
  std::vector<std::string> folders;
  AddIfFolder(qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH"), folders);
  const QStringList pluginPaths =
      qEnvironmentVariable("QT_PLUGIN_PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts);
  for (const QString& path : pluginPaths) AddIfFolder(path + "/platforms", folders);
  AddIfFolder(QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms", folders);
  return folders;
}

std::set<std::string> PlatformPluginKeys(const std::vector<std::string>& folders) {
  std::set<std::string> keys;
  for (const std::string& folder : folders) {
    const QDir dir(QString::fromStdString(folder));
    for (const QString& name : dir.entryList(QDir::Files)) {
      // Reads the metadata section of the file; the library is not loaded.
      const QJsonObject meta = QPluginLoader(dir.filePath(name)).metaData();
      if (!meta.value("IID").toString().startsWith(kPlatformInterface)) continue;
      const QJsonArray pluginKeys = meta.value("MetaData").toObject().value("Keys").toArray();
      // Folded as the names they are matched against are (app/startup/display_check.cc).
      for (const auto& key : pluginKeys)
        keys.insert(platform::AsciiLowerCase(key.toString().toStdString()));
    }
  }
  return keys;
}

}  // namespace gallery
