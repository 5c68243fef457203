# The Windows screen saver: lumenvale.scr from the system's objects and the
# win32 host. Statically linked against the compiler's runtime, so it needs
# nothing beyond the DLLs that every Windows has. Tests, tools and benchmarks
# stay Linux-only.
enable_language(RC)

file(GLOB WIN32_HOST_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/src/hosts/win32/*.cpp
  ${CMAKE_SOURCE_DIR}/src/hosts/win32/*.rc)

add_executable(lumenvale WIN32 ${WIN32_HOST_SOURCES})
set_target_properties(lumenvale PROPERTIES OUTPUT_NAME lumenvale SUFFIX .scr)
# windres finds the manifest named in the resource script through this path.
target_include_directories(lumenvale PRIVATE ${CMAKE_SOURCE_DIR}/src/hosts/win32)
target_link_libraries(lumenvale PRIVATE lumenvale_core glu32 opengl32 gdi32 user32 shell32)
target_link_options(lumenvale PRIVATE -static -static-libgcc -static-libstdc++)
