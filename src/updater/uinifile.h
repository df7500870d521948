#pragma once
// Marrowby's own INI reading: version.txt, versioncontrol.txt, news.txt and
// marrowby.ini. "[section]" lines open sections, "key=value" lines follow;
// section and key names match without regard to case; a missing file, section
// or key reads as the default. Lines starting with ';' are comments.
#include <QString>

namespace marrowby {

QString IniReadString(const QString& file, const QString& section, const QString& key,
                      const QString& defaultValue);

// The vendor site's base address from marrowby.ini in `folder` (section
// "vendor", key "site"), or, when that has none, from the same key of
// Tillwick's settings.ini in `folder`; always ending in '/'. Only http and
// https addresses are taken; anything else reads as the default.
inline constexpr const char* kDefaultVendorSite = "https://tillwick.example/";
QString ReadVendorSite(const QString& folder, const QString& settingsFolder = QString());

}  // namespace marrowby
