package orvelan.nimbrel.android;

import java.util.ArrayList;
import java.util.List;

/**
 * A stand-in for the maker's plugin, used by the bridge test: it has every method the game calls,
 * with the same parameter types, records each call, and answers as the real plugin does.
 */
public class NimbrelManager {
    private static final List<String> calls = new ArrayList<>();

    public NimbrelManager() {
        record("<init>");
        NativeBridge.SendMessage("NimbrelManager", "RemoteConfigCallback",
                "{\"speed_slow\":\"0.5\",\"meta\":false,\"greeting\":\"Καλώς \uD83C\uDF88\"}");
        NativeBridge.SendMessage("AdManager", "OnRewardedLoaded", "");
    }

    private static synchronized void record(String call) { calls.add(call); }

    /** Every call received so far, in order, as "Name(arg, arg)". */
    public static synchronized String[] takeCalls() {
        String[] out = calls.toArray(new String[0]);
        calls.clear();
        return out;
    }

    public void ShowInterstitial() { record("ShowInterstitial()"); }

    public void ShowRewarded() {
        record("ShowRewarded()");
        NativeBridge.SendMessage("AdManager", "OnRewardedCompleted", "");
        NativeBridge.SendMessage("AdManager", "OnRewardedClosed", "");
    }

    public void ShowBanner() { record("ShowBanner()"); }
    public void HideBanner() { record("HideBanner()"); }
    public void LogFirebaseEvent(String name) { record("LogFirebaseEvent(" + name + ")"); }

    public void SetFirebaseUserProperty(String name, String value) {
        record("SetFirebaseUserProperty(" + name + ", " + value + ")");
    }

    public void IAP(int microAmount, String currency, String transactionId) {
        record("IAP(" + microAmount + ", " + currency + ", " + transactionId + ")");
    }

    public void ShowNativeReview() { record("ShowNativeReview()"); }
    public void FBDeferredAppLink(String data) { record("FBDeferredAppLink(" + data + ")"); }

    /** Answers from another thread, as advert networks do. */
    public void Vibrate(int ms) {
        record("Vibrate(" + ms + ")");
        Thread t = new Thread(() -> NativeBridge.SendMessage("AdManager", "OnRewardedLoaded", "x"));
        t.start();
        try {
            t.join();
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }

    public void AskForNotificationPermission() { record("AskForNotificationPermission()"); }

    // The store (Google Play Billing on a phone). The stand-in sells every product asked for at
    // 0.99 EUR, still holds one unconsumed purchase from an earlier run, declines
    // "pellix.declined" and delivers every other purchase at once.
    private int transactions = 0;

    public void StoreInitialize(String productIdsJson) {
        record("StoreInitialize(" + productIdsJson + ")");
        StringBuilder products = new StringBuilder("[");
        String inner = productIdsJson.replaceAll("^\\[|\\]$", "");
        for (String quoted : inner.isEmpty() ? new String[0] : inner.split(",")) {
            String id = quoted.replace("\"", "");
            if (products.length() > 1) products.append(',');
            products.append("{\"id\":\"").append(id).append("\",\"available\":true,")
                    .append("\"price\":\"0,99 \u20ac\",\"priceMicros\":990000,")
                    .append("\"currency\":\"EUR\"}");
        }
        products.append(']');
        NativeBridge.SendMessage("InAppStore", "OnStoreInitialized", products.toString());
        NativeBridge.SendMessage("InAppStore", "OnPurchaseDelivered",
                delivered("pellix.coins.small", "GPA.earlier"));
    }

    public void StorePurchase(String productId) {
        record("StorePurchase(" + productId + ")");
        if (productId.equals("pellix.declined")) {
            NativeBridge.SendMessage("InAppStore", "OnStorePurchaseFailed",
                    "{\"productId\":\"" + productId + "\",\"reason\":\"declined\"}");
            return;
        }
        NativeBridge.SendMessage("InAppStore", "OnPurchaseDelivered",
                delivered(productId, "GPA." + (++transactions)));
    }

    public void StoreConsume(String transactionId) { record("StoreConsume(" + transactionId + ")"); }

    private static String delivered(String productId, String transactionId) {
        String receipt = "{\\\"Store\\\":\\\"GooglePlay\\\",\\\"TransactionID\\\":\\\""
                + transactionId + "\\\",\\\"Payload\\\":\\\"{}\\\"}";
        return "{\"productId\":\"" + productId + "\",\"transactionId\":\"" + transactionId
                + "\",\"receipt\":\"" + receipt + "\"}";
    }
}
