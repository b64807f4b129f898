// Settings files (first cut).
#include "inifile.h"

Profile::Profile(const char* section, const char* path) : path_(path ? path : ""), section_(section ? section : "") {}
Profile::~Profile() = default;
int Profile::GetString(const char*, const char* def, char* buf, int size) const {
  if (!buf || size <= 0) return 0;
  int n = 0;
  for (; def && def[n] && n < size - 1; ++n) buf[n] = def[n];
  buf[n] = 0;
  return n;
}
std::string Profile::GetString(const char*, const char* def) const { return def ? def : ""; }
int Profile::GetInt(const char*, int def) const { return def; }
bool Profile::HasKey(const char*) const { return false; }
bool Profile::HasSection() const { return false; }
std::vector<std::string> Profile::Keys() const { return {}; }
void Profile::WriteString(const char*, const char*) {}
void Profile::WriteInt(const char*, int) {}
void Profile::DeleteKey(const char*) {}
bool Profile::Flush() { return true; }
void Profile::SetSection(const char* s) { section_ = s ? s : ""; }
int Profile::findSection(const std::string&) const { return -1; }
int Profile::findKey(const std::string&) const { return -1; }
void Profile::load() {}
