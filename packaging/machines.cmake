# Which package is for which machine, in the words of whoever has it: the
# names of the archives, and the files a student downloads with whom each
# is for. LEIAME.txt's table of files and the web page's list are made from
# this; the README's "Which file to take" and the packages the presets make
# are checked against it by the tests (docs.names, package.*).
#
#   archive(<architecture> <name>): the archive of a build for that
#       architecture (Debian's name, or windows-64 and windows-32) is
#       exercicios-VERSION-<name> with its suffix.
#   download(<system> <preset> <file> <for whom, pt> <for whom, en>): a file
#       to download, for that system (windows, linux, or web: the site),
#       made by `cpack --preset <preset>`; @VERSION@ in <file> is the
#       version.

macro(archive architecture name)
    set(console_archive_${architecture} ${name})
endmacro()

archive(windows-64 windows-64-bits)
archive(windows-32 windows-32-bits)
archive(amd64 linux-pc-64-bits)
archive(i386 linux-pc-32-bits)
archive(arm64 linux-arm-64-bits)
archive(armhf linux-arm-32-bits-armv7)
archive(armel linux-arm-32-bits)
archive(riscv64 linux-risc-v-64-bits)
archive(ppc64el linux-power-64-bits)
archive(s390x linux-ibm-z)

# The newest glibc a .deb may need, as its download's words say (Debian 12
# has 2.36, Ubuntu 22.04 2.35, Debian 11 2.31); the package test holds
# every .deb's Depends to it.
set(console_deb_glibc 2.34)

set(console_downloads)
set(console_download_presets)
set(console_files_windows)
set(console_files_linux)
set(console_files_web)
macro(download system preset file pt en)
    list(APPEND console_downloads "${file}")
    list(APPEND console_files_${system} "${file}")
    set("console_system_${file}" "${system}")
    set("console_preset_${file}" "${preset}")
    list(APPEND console_download_presets "${preset}")
    list(REMOVE_DUPLICATES console_download_presets)
    set("console_for_pt_${file}" "${pt}")
    set("console_for_en_${file}" "${en}")
endmacro()

download(windows windows exercicios-@VERSION@-windows-64-bits.zip
    "Windows de 64 bits: quase todo PC desde 2010"
    "64-bit Windows: nearly every PC since 2010")
download(windows windows-i686 exercicios-@VERSION@-windows-32-bits.zip
    "Windows de 32 bits (Configurações, Sistema, Sobre: \"Tipo de sistema\" diz qual é)"
    "32-bit Windows (Settings, System, About: \"System type\" tells which)")

download(linux musl exercicios-@VERSION@-linux-pc-64-bits.tar.xz
    "um PC de 64 bits (Intel ou AMD: \"uname -m\" diz x86_64) com qualquer Linux, Debian 11 e Ubuntu 20.04 inclusive; um Chromebook Intel ou AMD com o Linux ativado"
    "a 64-bit PC (Intel or AMD: \"uname -m\" says x86_64) with any Linux, Debian 11 and Ubuntu 20.04 included; an Intel or AMD Chromebook with Linux turned on")
download(linux default exercicios_@VERSION@_amd64.deb
    "o mesmo PC com Debian 12, Ubuntu 22.04 ou mais novos; no Debian 11 e no Ubuntu 20.04 o .deb não instala (precisa da glibc ${console_deb_glibc}): use o .tar.xz"
    "the same PC with Debian 12, Ubuntu 22.04 or newer; on Debian 11 and Ubuntu 20.04 the .deb does not install (it needs glibc ${console_deb_glibc}): take the .tar.xz")
download(linux aarch64 exercicios-@VERSION@-linux-arm-64-bits.tar.xz
    "Linux de 64 bits num processador ARM (\"uname -m\" diz aarch64): Raspberry Pi 3, 4, 5 e Zero 2 com o sistema de 64 bits, um Chromebook ARM com o Linux ativado, outros computadores ARM"
    "64-bit Linux on an ARM processor (\"uname -m\" says aarch64): Raspberry Pi 3, 4, 5 and Zero 2 with the 64-bit system, an ARM Chromebook with Linux turned on, other ARM computers")
download(linux aarch64 exercicios_@VERSION@_arm64.deb
    "o mesmo com Debian 12, Ubuntu 22.04 ou mais novos"
    "the same with Debian 12, Ubuntu 22.04 or newer")
download(linux armel exercicios-@VERSION@-linux-arm-32-bits.tar.xz
    "Linux de 32 bits em qualquer processador ARM (\"uname -m\" diz armv6l, armv7l ou armv8l): todo Raspberry Pi com o sistema de 32 bits, o Pi 1 e o Zero inclusive"
    "32-bit Linux on any ARM processor (\"uname -m\" says armv6l, armv7l or armv8l): every Raspberry Pi with the 32-bit system, the Pi 1 and Zero included")
download(linux armhf exercicios-@VERSION@-linux-arm-32-bits-armv7.tar.xz
    "o mesmo num ARMv7 ou mais novo (Raspberry Pi 2 e mais novos); não roda no Pi 1 nem no Zero"
    "the same on an ARMv7 or newer (Raspberry Pi 2 and newer); it does not run on the Pi 1 or Zero")
download(linux armhf exercicios_@VERSION@_armhf.deb
    "Debian 12 ou mais novo para armhf (ARMv7 ou mais novo); no Raspberry Pi OS de 32 bits, use o .tar.xz"
    "Debian 12 or newer for armhf (ARMv7 or newer); on the 32-bit Raspberry Pi OS, take the .tar.xz")
download(linux armel exercicios_@VERSION@_armel.deb
    "Debian 12 ou mais novo para armel"
    "Debian 12 or newer for armel")

download(web web exercicios-@VERSION@-site.zip
    "um Mac, um tablet, um celular ou um computador onde nada pode ser instalado: esta página, que também abre do arquivo index.html deste .zip"
    "a Mac, a tablet, a phone, a computer where nothing may be installed: the web page, opened from wherever the site is served, or from this .zip by a double-click on its index.html")
