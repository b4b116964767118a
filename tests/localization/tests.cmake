# The locale1 watcher test owns org.freedesktop.locale1 on the session bus for its run.
set_tests_properties(localization.tst_locale1_change_notifier PROPERTIES
  RESOURCE_LOCK locale1_name)
