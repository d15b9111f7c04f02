# The launcher's package jobs run by the real zulplay.exe: a game folder
# changed during a job, closing during the repair tool, each package source,
# files held by another program.
add_executable(zulplay_jobs_test ${CMAKE_CURRENT_LIST_DIR}/zulplay_jobs_test.cpp)
target_link_libraries(zulplay_jobs_test PRIVATE zul_ui_driver zul_launcher_test_util zul_gtest_main)
# A package of 6,000 small files: a stop meets as many opened ahead of the writer as may be.
set(_many_stage ${CMAKE_CURRENT_BINARY_DIR}/player_many_stage)
zul_make_7z(zulplay_test_player_many ARCHIVE ${_fixture}/player_many.7z STAGE ${_many_stage}
  FILL COMMAND sh -c "mkdir '${_many_stage}/many' && for i in $(seq 6000)$<SEMICOLON> do echo $i > '${_many_stage}'/many/f$i.txt$<SEMICOLON> done")
add_dependencies(zulplay_jobs_test zulplay_test_fixture zulplay_test_player_many zul_file_holder)
target_compile_definitions(zulplay_jobs_test PRIVATE
  ZUL_LAUNCHER_LANGUAGE_TABLE="${CMAKE_SOURCE_DIR}/skins/zulplay/multi_language.tsv")
zul_add_world_test(zulplay_jobs_test TIMEOUT 900 LABELS http gui
  COMMAND bash ${CMAKE_SOURCE_DIR}/tests/tools/with_http_server.sh ${ZUL_WINE_RUN} $<TARGET_FILE:zulplay_jobs_test>)
# A drive too small for the package, once filled (tests/tools/test_world.py);
# the launcher itself (some 24 MB with its debug information) fits on it.
set_tests_properties(zulplay_jobs_test PROPERTIES ENVIRONMENT "ZUL_WORLD_SMALL_DRIVE=S:48M")
