# Finds FLTK 1.3's core and image libraries and makes them the imported
# targets QuillmereFLTK::fltk and QuillmereFLTK::images. FLTK's own CMake
# package on Debian also demands fluid and FLTK's cairo build, which neither
# Quillmere nor a program using its libraries needs, so the two libraries and
# the headers are looked up directly.

find_library(QuillmereFLTK_LIBRARY fltk)
find_library(QuillmereFLTK_IMAGES_LIBRARY fltk_images)
find_path(QuillmereFLTK_INCLUDE_DIR FL/Fl.H)
mark_as_advanced(QuillmereFLTK_LIBRARY QuillmereFLTK_IMAGES_LIBRARY QuillmereFLTK_INCLUDE_DIR)

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(QuillmereFLTK
  REQUIRED_VARS QuillmereFLTK_LIBRARY QuillmereFLTK_IMAGES_LIBRARY QuillmereFLTK_INCLUDE_DIR)

if(QuillmereFLTK_FOUND AND NOT TARGET QuillmereFLTK::fltk)
  add_library(QuillmereFLTK::fltk UNKNOWN IMPORTED)
  set_target_properties(QuillmereFLTK::fltk PROPERTIES
    IMPORTED_LOCATION "${QuillmereFLTK_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${QuillmereFLTK_INCLUDE_DIR}")
  add_library(QuillmereFLTK::images UNKNOWN IMPORTED)
  set_target_properties(QuillmereFLTK::images PROPERTIES
    IMPORTED_LOCATION "${QuillmereFLTK_IMAGES_LIBRARY}"
    INTERFACE_LINK_LIBRARIES QuillmereFLTK::fltk)
endif()
