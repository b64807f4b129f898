#include "comma_locale.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <langinfo.h>
#include <locale.h>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace appkit::testing {
namespace {

// Runs a program found on PATH with its output thrown away; its exit
// status, or -1 when it could not be started.
int RunQuietly(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // named-write: the child's output thrown away on /dev/null
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // named-write: the child's output thrown away on /dev/null
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string g_folderToRemove;
void RemoveFolder() {
    std::error_code ec;
    // named-write: the test's own scratch folder, removed
    if (!g_folderToRemove.empty()) std::filesystem::remove_all(g_folderToRemove, ec);
}

// The test program's own temporary folder, made on first use and removed
// when the program ends: locales it had to build itself, and the reports
// and homes of the programs it starts. "" with `why` set when there is none.
const std::string& ScratchFolder(std::string* why) {
    static std::string whyNot;
    static const std::string folder = [] {
        std::string base = "/tmp";
        if (const char* t = std::getenv("TMPDIR"); t && *t) base = t;
        std::string pattern = base + "/test-locales-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            whyNot = "no temporary folder for the test locales (" + std::string(std::strerror(errno)) + ")";
            return std::string();
        }
        g_folderToRemove = pattern;
        std::atexit(RemoveFolder);
        return pattern;
    }();
    *why = whyNot;
    return folder;
}

// What is wrong with `name` as a program would load it from `folder`
// (through LOCPATH): "" when it loads and `works` finds nothing.
std::string Probe(const std::string& folder, const char* name, const std::function<std::string(locale_t)>& works) {
    const char* old = std::getenv("LOCPATH");
    const std::string saved = old ? old : "";
    setenv("LOCPATH", folder.c_str(), 1);
    locale_t probe = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(nullptr));
    if (old)
        setenv("LOCPATH", saved.c_str(), 1);
    else
        unsetenv("LOCPATH");
    if (!probe) return "localedef built no usable " + std::string(name);
    const std::string why = works(probe);
    freelocale(probe);
    return why;
}

// `name` from the build's test locales, or else built from the locale
// source `source` in the program's scratch folder; `works` says what is
// wrong with a locale ("" when nothing).
TestLocale Build(const char* source, const char* name, const std::function<std::string(locale_t)>& works) {
    TestLocale loc;
    loc.name = name;
    if (Probe(APPKIT_TEST_LOCALES, name, works).empty()) {
        loc.folder = APPKIT_TEST_LOCALES;
        return loc;
    }
    loc.folder = ScratchFolder(&loc.missing);
    if (loc.folder.empty()) return loc;
    // localedef reports harmless warnings of the locale sources with
    // status 1; whether the locale works is checked below.
    const int rc = RunQuietly({"localedef", "-i", source, "-f", "UTF-8", loc.folder + "/" + name});
    if (rc < 0 || rc > 1) {
        loc.missing = rc < 0
                          ? "localedef is not installed (tools/deps.sh installs the locales package)"
                          : "localedef could not build " + std::string(name) +
                                " (the locales package's sources or charmaps are missing; tools/deps.sh installs it)";
        return loc;
    }
    loc.missing = Probe(loc.folder, name, works);
    return loc;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

const TestLocale& DecimalCommaLocale() {
    static const TestLocale loc = Build("fr_CA", "fr_CA.UTF-8", [](locale_t l) {
        const std::string radix = nl_langinfo_l(RADIXCHAR, l);
        return radix == "," ? std::string() : "fr_CA.UTF-8 has the decimal mark '" + radix + "', not a comma";
    });
    return loc;
}

const TestLocale& TurkishLocale() {
    static const TestLocale loc = Build("tr_TR", "tr_TR.UTF-8", [](locale_t l) {
        return toupper_l('i', l) == 'i' && tolower_l('I', l) == 'I'
                   ? std::string()
                   : std::string("tr_TR.UTF-8 changes the case of 'i' and 'I' as the C locale does");
    });
    return loc;
}

LocaleScope::LocaleScope(const TestLocale& loc) {
    if (!loc.missing.empty()) return;
    const char* old = std::setlocale(LC_ALL, nullptr);
    oldLocale_ = old ? old : "C";
    if (const char* p = std::getenv("LOCPATH")) {
        hadLocPath_ = true;
        oldLocPath_ = p;
    }
    if (const char* a = std::getenv("LC_ALL")) {
        hadLcAll_ = true;
        oldLcAll_ = a;
    }
    setenv("LOCPATH", loc.folder.c_str(), 1);
    active_ = std::setlocale(LC_ALL, loc.name.c_str()) != nullptr;
    if (!active_) {
        RestoreEnvironment();
        return;
    }
    // Programs started meanwhile run in the same session.
    setenv("LC_ALL", loc.name.c_str(), 1);
}

void LocaleScope::RestoreEnvironment() {
    if (hadLocPath_)
        setenv("LOCPATH", oldLocPath_.c_str(), 1);
    else
        unsetenv("LOCPATH");
    if (hadLcAll_)
        setenv("LC_ALL", oldLcAll_.c_str(), 1);
    else
        unsetenv("LC_ALL");
}

LocaleScope::~LocaleScope() {
    if (!active_) return;
    // The old locale may live in the system's archive, which the C library
    // reads only without LOCPATH.
    RestoreEnvironment();
    std::setlocale(LC_ALL, oldLocale_.c_str());
}

void CommaLocaleEnvironment::SetUp() {
    scope_ = new CommaLocaleScope;
    if (!scope_->active())
        std::fprintf(stderr, "note: the tests run without a decimal-comma locale: %s\n",
                     DecimalCommaLocale().missing.c_str());
}

void CommaLocaleEnvironment::TearDown() {
    delete scope_;
    scope_ = nullptr;
}

StartUpNumbers NumbersAtStartUp(const std::string& program, const std::vector<std::string>& args,
                                const std::string& folder, const std::vector<std::string>& extraEnv, int seconds) {
    return NumbersAtStartUpIn(DecimalCommaLocale(), program, args, folder, extraEnv, seconds);
}

StartUpNumbers NumbersAtStartUpIn(const TestLocale& loc, const std::string& program,
                                  const std::vector<std::string>& args, const std::string& folder,
                                  const std::vector<std::string>& extraEnv, int seconds) {
    StartUpNumbers got;
    if (!loc.missing.empty()) {
        got.detail = loc.missing;
        return got;
    }
    std::string noScratch;
    const std::string& scratch = ScratchFolder(&noScratch);
    if (scratch.empty()) {
        got.detail = noScratch;
        return got;
    }
    const std::string report = scratch + "/startup-" + std::to_string(getpid()) + ".txt";
    // named-write: the test's own report in its scratch folder
    std::remove(report.c_str());

    // The environment of a user of that locale: every other locale
    // variable left out, and the variables of `extraEnv` only once.
    auto nameOf = [](const std::string& v) { return v.substr(0, v.find('=')); };
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        const std::string name = nameOf(v);
        if (name.rfind("LC_", 0) == 0 || name == "LANG" || name == "LANGUAGE" || name == "LOCPATH" ||
            name == "LD_PRELOAD" || name == "QT_QPA_PLATFORM" || name == "ASAN_OPTIONS")
            continue;
        bool replaced = false;
        for (const std::string& x : extraEnv) replaced = replaced || nameOf(x) == name;
        if (!replaced) env.push_back(v);
    }
    env.push_back("LC_ALL=" + loc.name);
    env.push_back("LOCPATH=" + loc.folder);
    env.push_back("QT_QPA_PLATFORM=offscreen");
    env.push_back(std::string("LD_PRELOAD=") + APPKIT_NUMBERS_PROBE);
    env.push_back("APPKIT_NUMBERS_PROBE_FILE=" + report);
    // A sanitizer build's runtime wants to come first; the probe holds no
    // memory of its own.
    const char* asan = std::getenv("ASAN_OPTIONS");
    env.push_back(std::string("ASAN_OPTIONS=") + (asan && *asan ? std::string(asan) + ":" : "") +
                  "verify_asan_link_order=0");
    for (const std::string& e : extraEnv) env.push_back(e);

    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> argp;
    for (std::string& a : argv) argp.push_back(a.data());
    argp.push_back(nullptr);

    // Started in `folder`: the child changes there before it runs the program.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        got.detail = program + " could not be started: " + std::strerror(rc);
        return got;
    }
    int status = 0;
    bool ended = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        const pid_t w = waitpid(pid, &status, WNOHANG);
        if (w == pid) {
            ended = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        got.detail = program + " did not reach its event loop in " + std::to_string(seconds) + " seconds";
        return got;
    }
    const std::string text = ReadAll(report);
    if (text.empty()) {
        got.detail = program + " ended before its event loop (" +
                     (WIFEXITED(status) ? "status " + std::to_string(WEXITSTATUS(status))
                                        : "signal " + std::to_string(WTERMSIG(status))) +
                     ")";
        return got;
    }
    got.reachedLoop = true;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "numeric")
            got.numeric = value;
        else if (key == "monetary")
            got.monetary = value;
        else if (key == "printed")
            got.printed = value;
        else if (key == "read")
            got.read = value;
    }
    got.detail = text;
    return got;
}

::testing::AssertionResult StartsWithCNumbers(const std::string& program, const std::vector<std::string>& args) {
    const TestLocale& loc = DecimalCommaLocale();
    if (!loc.missing.empty()) return ::testing::AssertionFailure() << loc.missing;
    std::string noScratch;
    const std::string& scratch = ScratchFolder(&noScratch);
    if (scratch.empty()) return ::testing::AssertionFailure() << noScratch;
    std::string home = scratch + "/home-XXXXXX";
    if (!mkdtemp(home.data())) return ::testing::AssertionFailure() << "no temporary folder: " << std::strerror(errno);
    std::error_code ec;
    const std::string bin = std::filesystem::current_path(ec).string();
    const StartUpNumbers got = NumbersAtStartUp(
        bin + "/" + program, args, home,
        {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config", "XDG_DATA_HOME=" + home + "/.local/share",
         "XDG_CACHE_HOME=" + home + "/.cache",
         "APPKIT_INSTANCE_TAG=numbers-" + std::to_string(getpid()) + "-" + program});
    // named-write: the test's own scratch home, removed
    std::filesystem::remove_all(home, ec);
    if (!got.reachedLoop) return ::testing::AssertionFailure() << program << ": " << got.detail;
    if (got.monetary != loc.name || got.numeric != "C" || got.printed != "1.50" || got.read != "12.5")
        return ::testing::AssertionFailure() << program << " at its event loop (expected the user's money locale "
                                             << loc.name << ", numbers C, 1.50, 12.5):\n"
                                             << got.detail;
    return ::testing::AssertionSuccess();
}

}  // namespace appkit::testing
