# Installs what a fresh Debian 12 machine lacks for building, running and
# testing the program. Sourced by ./run and ./test.

QJ_DEBIAN_PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache
  libgtk-3-dev libwebkit2gtk-4.1-dev libcurl4-openssl-dev libsecret-1-dev nlohmann-json3-dev libasio-dev
  libsodium-dev libpoppler-cpp-dev libzip-dev libbrotli-dev libssl-dev libicu-dev
  libgtest-dev libgmock-dev googletest
  xvfb xauth x11-apps imagemagick webkit2gtk-driver xdotool
  gnome-keyring libsecret-tools dbus dbus-x11 util-linux
  minisign openssl ca-certificates poppler-utils curl libreoffice-writer-nogui fonts-liberation python3-docx
  desktop-file-utils appstream
  chromium faketime
)

qj_log() { printf '\033[1m==> %s\033[0m\n' "$*" >&2; }

qj_sudo() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

qj_install_debian_packages() {
  local missing=()
  for package in "${QJ_DEBIAN_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
  done
  if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
    missing+=(nodejs npm)
  fi
  if [ ${#missing[@]} -gt 0 ]; then
    qj_log "Installing Debian packages: ${missing[*]}"
    qj_sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive qj_sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
}

# npm ci only when the lock file changed since the last install.
qj_npm_ci() {
  local folder=$1
  local stamp="$folder/node_modules/.qj-lock-stamp"
  if [ -f "$stamp" ] && cmp -s "$folder/package-lock.json" "$stamp"; then
    return 0
  fi
  qj_log "Installing npm packages in $folder"
  (cd "$folder" && npm ci --no-audit --no-fund --loglevel=error) || return 1
  cp "$folder/package-lock.json" "$stamp"
}

qj_prepare_machine() {
  qj_install_debian_packages || return 1
  qj_npm_ci web || return 1
  if [ -f tests/service/package-lock.json ]; then qj_npm_ci tests/service || return 1; fi
}

# Configures and builds one configuration: qj_build <folder> <test hooks ON|OFF> <build type>
# Only a test configuration builds the unit tests; running the program needs none of them.
qj_build() {
  local folder=$1 hooks=$2 type=$3
  shift 3
  if [ ! -f "$folder/build.ninja" ] || ! grep -qx "QJ_BUILD_TESTS:BOOL=$hooks" "$folder/CMakeCache.txt"; then
    cmake -S . -B "$folder" -G Ninja -DQJ_TEST_HOOKS="$hooks" -DQJ_BUILD_TESTS="$hooks" -DCMAKE_BUILD_TYPE="$type" \
      -DQJ_PREBUILT_DIST= "$@" >/dev/null || return 1
  fi
  ninja -C "$folder" || return 1
}
