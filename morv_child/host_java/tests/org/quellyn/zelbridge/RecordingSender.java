package org.quellyn.zelbridge;

import java.util.ArrayList;
import java.util.List;

/** Keeps what the host sends, read back through the codec, with the page it went to. */
final class RecordingSender<P> implements PageSender<P> {
  record Sent<P>(P page, InboundMessage message) {
    String summary() {
      return message.kind() + " " + Integer.toUnsignedString(message.requestId()) + " "
          + message.channel() + " " + message.payloadText();
    }
  }

  private final List<Sent<P>> sent = new ArrayList<>();

  @Override
  public synchronized void send(P page, OutboundMessage message) {
    try {
      sent.add(new Sent<>(page, ZelWire.decode(message.toByteArray())));
    } catch (MalformedMessageException e) {
      throw new AssertionError("the library built a malformed message", e);
    }
  }

  synchronized List<Sent<P>> take() {
    final List<Sent<P>> out = new ArrayList<>(sent);
    sent.clear();
    return out;
  }

  synchronized List<String> summaries() {
    final List<String> out = new ArrayList<>();
    for (Sent<P> s : take()) out.add(s.summary());
    return out;
  }
}
