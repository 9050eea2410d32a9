package orvelan.nimbrel.android;

/** The plugin's way back into the game: a message to a named receiver, delivered between frames. */
public final class NativeBridge {
    private NativeBridge() {}

    /** Thread-safe; bound by the game's native code when it starts. */
    public static native void SendMessage(String receiver, String method, String data);
}
