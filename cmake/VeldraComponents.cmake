# The components of find_package(Veldra COMPONENTS ...), one per imported target of the same
# name: VeldraDLL, Core, VeldraDLLStatic, CoreStatic. Included by the installed package's
# VeldraConfig.cmake and by the one a host project's add_subdirectory(veldra) gets, after the
# targets exist. A required component that is missing fails find_package with the reason; a
# name Veldra does not have is refused as such, so a misspelt one does not pass unnoticed.
set(_veldra_components VeldraDLL Core VeldraDLLStatic CoreStatic)
foreach(_veldra_component IN LISTS Veldra_FIND_COMPONENTS)
  list(FIND _veldra_components "${_veldra_component}" _veldra_known)
  if(TARGET Veldra::${_veldra_component} AND _veldra_known GREATER -1)
    set(Veldra_${_veldra_component}_FOUND TRUE)
  else()
    set(Veldra_${_veldra_component}_FOUND FALSE)
    # A missing optional component, even one another version has, is only not found.
    if(Veldra_FIND_REQUIRED_${_veldra_component} AND NOT DEFINED _veldra_missing)
      set(Veldra_FOUND FALSE)
      if(_veldra_known EQUAL -1)
        string(REPLACE ";" ", " _veldra_missing "${_veldra_components}")
        set(_veldra_missing "Veldra has no component '${_veldra_component}' (its components: ${_veldra_missing})")
      else()
        set(_veldra_missing "component ${_veldra_component} is not in this installation of Veldra")
        if(_veldra_component MATCHES "Static$")
          string(APPEND _veldra_missing " (the static libraries are built with -DVELDRA_STATIC_LIBRARIES=ON)")
        endif()
      endif()
      set(Veldra_NOT_FOUND_MESSAGE "${_veldra_missing}")
    endif()
  endif()
endforeach()
unset(_veldra_components)
unset(_veldra_component)
unset(_veldra_known)
unset(_veldra_missing)
