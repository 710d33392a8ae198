# Writes the book's style sheet and script into a C++ source, with the
# SHA-256 digest of each that the page's Content-Security-Policy names.
#   cmake -DSTYLE=book.css [-DSCRIPT=book_wasm.js] -DOUT=book_assets.cpp -P this
# Without SCRIPT the script is empty: the book then prints and does not roll.
function(byte_array file name out)
  file(READ "${file}" hex HEX)
  string(LENGTH "${hex}" length)
  math(EXPR size "${length} / 2")
  # A page's <style> or <script> ends at its first "</", so neither may hold
  # one.
  file(READ "${file}" text)
  string(FIND "${text}" "</" closes)
  if(NOT closes EQUAL -1)
    message(FATAL_ERROR "${file} holds \"</\", which would end its element")
  endif()
  string(REGEX REPLACE "(..)" "0x\\1," bytes "${hex}")
  file(SHA256 "${file}" digest)
  set(${out} "constexpr unsigned char ${name}[] = {${bytes}0};\nconstexpr std::size_t ${name}Size = ${size};\nconstexpr const char* ${name}Digest = \"${digest}\";\n" PARENT_SCOPE)
endfunction()

byte_array("${STYLE}" kStyle style)
if(SCRIPT)
  byte_array("${SCRIPT}" kScript script)
else()
  set(script "constexpr unsigned char kScript[] = {0};\nconstexpr std::size_t kScriptSize = 0;\nconstexpr const char* kScriptDigest = \"\";\n")
endif()
file(WRITE "${OUT}" "// Made by book/embed_assets.cmake from the book's style sheet and script.
#include <cstddef>
#include <string>

#include \"app/book_assets.h\"

namespace {

${style}${script}
}  // namespace

BookAssets BookPageAssets() {
  static const std::string style_digest = HexToBase64(kStyleDigest);
  static const std::string script_digest = HexToBase64(kScriptDigest);
  return {{reinterpret_cast<const char*>(kStyle), kStyleSize}, style_digest,
          {reinterpret_cast<const char*>(kScript), kScriptSize}, script_digest};
}
")
