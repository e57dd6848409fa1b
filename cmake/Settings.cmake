# Build settings: harmless defaults, each overridable at run time by an option of the host.
set(MINDLARK_CONTENT_SERVER "http://content.mindlark.invalid" CACHE STRING "Content server (scheme and host)")
set(MINDLARK_AD_SERVER "http://ads.mindlark.invalid" CACHE STRING "Ad server (scheme and host)")
set(MINDLARK_REPORT_HOST "http://report.mindlark.invalid" CACHE STRING "Host of the first-start report")
set(MINDLARK_SOCIAL_SERVER "http://social.mindlark.invalid" CACHE STRING "Social network server")
set(MINDLARK_STORE_LINK "http://store.mindlark.invalid/app/mindlark" CACHE STRING "Store page of the app")
set(MINDLARK_STORE_ID "100000000" CACHE STRING "Store identifier of the app")
# The social network's application key and secret: empty unless the build supplies them;
# the environment (MINDLARK_SOCIAL_KEY, MINDLARK_SOCIAL_SECRET) overrides them at run time.
set(MINDLARK_SOCIAL_KEY "" CACHE STRING "Social network application key")
set(MINDLARK_SOCIAL_SECRET "" CACHE STRING "Social network application secret")

# Where an installed binary finds its resources, from its own folder, whatever the prefix.
set(MINDLARK_RESOURCES_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/mindlark)
file(RELATIVE_PATH MINDLARK_RESOURCES_FROM_BINARY ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${MINDLARK_RESOURCES_INSTALL_DIR})

configure_file(${CMAKE_SOURCE_DIR}/cmake/build_settings.h.in ${CMAKE_BINARY_DIR}/generated/build_settings.h @ONLY)
