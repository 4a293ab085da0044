# The game's icon, drawn once in assets/icons/mellivo.svg, rendered to PNG sizes by rsvg-convert:
#   mellivo_add_icons(TARGET DIR SIZE...)
# makes DIR/NxN/apps/mellivo.png for every size and DIR/scalable/apps/mellivo.svg (the icon
# theme's layout), built by TARGET, which is part of every build.
set(MELLIVO_ICON_SVG ${CMAKE_SOURCE_DIR}/assets/icons/mellivo.svg)

function(mellivo_add_icons target dir)
  find_program(RSVG_CONVERT rsvg-convert REQUIRED)
  set(outputs "")
  foreach(size ${ARGN})
    set(png ${dir}/${size}x${size}/apps/mellivo.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}/${size}x${size}/apps
      COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --output ${png} ${MELLIVO_ICON_SVG}
      DEPENDS ${MELLIVO_ICON_SVG}
      COMMENT "Icon ${size}x${size}"
      VERBATIM)
    list(APPEND outputs ${png})
  endforeach()
  set(svg ${dir}/scalable/apps/mellivo.svg)
  add_custom_command(OUTPUT ${svg}
    COMMAND ${CMAKE_COMMAND} -E copy ${MELLIVO_ICON_SVG} ${svg}
    DEPENDS ${MELLIVO_ICON_SVG}
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${outputs} ${svg})
endfunction()
