# The Windows screen saver: lumenvale.scr from the system's libraries and the
# win32 host. Statically linked against the compiler's runtime, so it needs
# nothing beyond the DLLs that every Windows has. Tests, tools and benchmarks
# stay Linux-only.
enable_language(RC)

set(WIN32_HOST_DIR ${CMAKE_SOURCE_DIR}/src/hosts/win32)
file(GLOB WIN32_HOST_SOURCES CONFIGURE_DEPENDS ${WIN32_HOST_DIR}/*.cpp ${WIN32_HOST_DIR}/*.rc)

# The version block of the resources takes its numbers from the project.
set(WIN32_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${WIN32_HOST_DIR}/lumenvale_version.h.in ${WIN32_GENERATED_DIR}/lumenvale_version.h)

add_executable(lumenvale WIN32 ${WIN32_HOST_SOURCES})
set_target_properties(lumenvale PROPERTIES OUTPUT_NAME lumenvale SUFFIX .scr)
# windres finds the files named in the resource script (manifest, icon,
# headers) through these paths; it reads the manifest and icon itself.
target_include_directories(lumenvale PRIVATE ${WIN32_HOST_DIR}
  $<$<COMPILE_LANGUAGE:RC>:${WIN32_GENERATED_DIR} ${CMAKE_SOURCE_DIR}/data/icons>)
set_source_files_properties(${WIN32_HOST_DIR}/lumenvale.rc PROPERTIES OBJECT_DEPENDS
  "${WIN32_HOST_DIR}/lumenvale.manifest;${CMAKE_SOURCE_DIR}/data/icons/lumenvale.ico")
target_link_libraries(lumenvale PRIVATE lumenvale_shell gdi32 user32 shell32 comctl32)
target_link_options(lumenvale PRIVATE -static -static-libgcc -static-libstdc++
  $<$<CONFIG:Release>:-s>)  # a Release build ships without symbols
