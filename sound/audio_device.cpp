#include "sound/audio_device.h"

#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sound/sound_device.h"
#include "sound/system_outputs.h"

namespace console {

namespace {

// The sound server resamples to its own rate; this is the usual one.
constexpr double SampleRate = 48000;
// The address space the sound libraries take: libpulse maps its memory pool (64 MiB) and
// its libraries; a process limited to less cannot get it, and libpulse ends a process
// whose allocation fails, so sound is not tried at all.
constexpr unsigned long long SoundAddressSpace = 160ull << 20;

unsigned long long addressSpaceInUse() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return 0;
  unsigned long long kib = 0;
  char line[128];
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::strncmp(line, "VmSize:", 7) == 0) kib = std::strtoull(line + 7, nullptr, 10);
  }
  std::fclose(status);
  return kib << 10;
}

// The descriptors the sound libraries open (sockets, wake-up pipes, shared memory, the
// libraries' files), with room to spare: short of them libpulse reports on standard error
// and may abort the process.
constexpr unsigned long long SoundDescriptors = 32;

bool descriptorsToSpare() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return true;
  // Counted with "." and "..": a little to spare.
  DIR* open = opendir("/proc/self/fd");
  if (open == nullptr) return false;
  unsigned long long inUse = 0;
  while (readdir(open) != nullptr) ++inUse;
  closedir(open);
  return limit.rlim_cur >= inUse + SoundDescriptors;
}

bool roomForSound() {
  // The libraries report on standard error. The terminal machine points it away from the
  // screen; where it could not, what they write would land on the game.
  if (isatty(STDERR_FILENO) || !descriptorsToSpare()) return false;
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return true;
  return limit.rlim_cur > addressSpaceInUse() + SoundAddressSpace;
}

// A device that never plays: the queue stays silent.
class NoDevice : public ToneDevice {
 public:
  ToneRenderer* renderer() override { return nullptr; }
  bool failed() override { return true; }
  void wake() override {}
};

// The sockets libpulse tries where XDG_RUNTIME_DIR is not set, as a server list: the
// user's server through the runtime link in its configuration folder, where a server has
// made that link (the machine's id names it), then the system's server.
std::string serversWithoutARuntimeFolder() {
  std::string servers;
  char id[64] = "";
  if (std::FILE* file = std::fopen("/etc/machine-id", "r")) {
    if (std::fgets(id, sizeof id, file) == nullptr) id[0] = '\0';
    std::fclose(file);
  }
  id[std::strcspn(id, "\n")] = '\0';
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  const std::string folder = isSet(config) ? std::string(config) + "/pulse"
                             : isSet(home) ? std::string(home) + "/.config/pulse"
                                           : std::string();
  if (id[0] != '\0' && !folder.empty()) {
    const std::string link = folder + "/" + id + "-runtime";
    if (access(link.c_str(), F_OK) == 0) servers = "unix:" + link + "/native ";
  }
  return servers + "unix:/var/run/pulse/native";
}

}  // namespace

SoundPlace soundPlaceFor(const EnvironmentLookup& variable) {
  const char* local = variable("KAVOR_LOCAL_SOUND");
  if (!remoteLogin(variable) || (local != nullptr && std::strcmp(local, "1") == 0)) {
    return SoundPlace::thisMachine;
  }
  return isSet(variable("PULSE_SERVER")) ? SoundPlace::soundServerOnly : SoundPlace::nowhere;
}

std::unique_ptr<ToneDevice> openAudioDevice(SoundPlace place) {
  if (place == SoundPlace::nowhere || !roomForSound()) return std::make_unique<NoDevice>();
  // ALSA is tried only once the sound server has not answered. The ALSA configuration
  // that comes with PulseAudio holds a hook of the pulse plugin that connects to the
  // server again, to see whether to route ALSA's default device there: a second attempt,
  // and one that allows autospawn, which would start a sound server for the user where
  // none was named. The hook stands aside in a process that sets PULSE_INTERNAL (the
  // sound server sets it for its own use of ALSA), so there is one attempt only. Nothing
  // public does the same: autospawn can be turned off in a client configuration, but the
  // second connection remains. Set here, on the program's thread, before the device
  // thread exists: the environment is not to be changed while other threads may read it.
  setenv("PULSE_INTERNAL", "1", 0);
  // Without XDG_RUNTIME_DIR libpulse looks for the user's server in a runtime folder that
  // it makes for the purpose (/tmp/pulse-*, and a link to it in ~/.config/pulse). Named
  // servers are tried as they are: the places it would look, less any that it would make.
  if (!isSet(std::getenv("XDG_RUNTIME_DIR")) && !isSet(std::getenv("PULSE_SERVER")) &&
      !isSet(std::getenv("PULSE_RUNTIME_PATH"))) {
    setenv("PULSE_SERVER", serversWithoutARuntimeFolder().c_str(), 1);
  }
  std::vector<OutputMaker> outputs{[] { return makePulseOutput(SampleRate); }};
  // A forwarded sound server that fails is no reason to sound on this machine's card.
  if (place == SoundPlace::thisMachine) {
    outputs.push_back([] { return makeAlsaOutput(SampleRate); });
  }
  return std::make_unique<SoundDevice>(SampleRate, std::move(outputs));
}

}  // namespace console
