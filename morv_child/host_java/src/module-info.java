/**
 * The host's end of the page bridge, for the host application's browser process: reads and
 * writes the "ZEL" messages of pages, answers every page request exactly once, runs the host's
 * own requests to pages, and checks the URLs of the frames messages come from. It needs
 * nothing beyond {@code java.base}; a few lines of the host's glue connect it to whatever Java
 * binding of CEF the host uses.
 */
module org.quellyn.zelbridge {
  exports org.quellyn.zelbridge;
}
