package org.quellyn.zelbridge.docs;

import java.nio.ByteBuffer;
import java.util.concurrent.CompletableFuture;

/**
 * The names docs/zel_bridge_host.md uses for a host's CEF binding and its own code, so that
 * the page's snippets compile as a class of a host: only their shapes matter here.
 */
public abstract class BindingStandIn {
  /** A page key: the browser's identifier. */
  public record Page(int browserId) {}

  /** CefBrowser. */
  public interface Browser {
    int getIdentifier();
  }

  /** CefFrame. */
  public interface Frame {
    boolean isMain();

    String getURL();

    void sendProcessMessage(ProcessId target, ProcessMessage message);
  }

  /** CefProcessMessage with its shared-memory region. */
  public interface ProcessMessage {
    String getName();

    ByteBuffer sharedMemory();

    void releaseSharedMemory();
  }

  /** CefProcessId. */
  public enum ProcessId { BROWSER, RENDERER }

  /** CefSharedProcessMessageBuilder. */
  public abstract static class SharedProcessMessageBuilder {
    public static SharedProcessMessageBuilder create(String name, int size) {
      throw new UnsupportedOperationException(name + size);
    }

    public abstract ByteBuffer memory();

    public abstract ProcessMessage build();
  }

  /** The host's database. */
  public interface Database {
    CompletableFuture<String> query(String text);
  }

  protected Database db;

  protected abstract Frame mainFrameOf(Page page);

  protected abstract void show(String text);

  protected abstract void store(byte[] bytes);

  protected abstract byte[] copyOf(ByteBuffer bytes);

  protected abstract String currentUser();

  protected abstract void reportHandlerFailure(RuntimeException e);
}
