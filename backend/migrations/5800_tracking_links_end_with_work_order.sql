-- A link attached to a work order ends when the work order is completed or cancelled, whatever
-- its expiry ("never", a duration, a date or the work order): a customer's link of a delivery
-- must not keep answering once the delivery is over. A work-order link also ends, as before, when
-- its work order moves to another truck. Links already left live on such a work order end now.

CREATE OR REPLACE FUNCTION app.end_work_order_shares() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
BEGIN
  IF NEW.status IN ('completed', 'cancelled') OR NEW.truck_id IS DISTINCT FROM OLD.truck_id THEN
    UPDATE public.shared_tracking_sessions s SET is_active = false, location_stopped_at = coalesce(s.location_stopped_at, app.now())
    WHERE s.trip_id = NEW.id AND s.is_active
      AND (NEW.status IN ('completed', 'cancelled')
           OR (s.expiration_type = 'work_order' AND s.truck_id IS DISTINCT FROM NEW.truck_id));
  END IF;
  RETURN NEW;
END
$$;
REVOKE ALL ON FUNCTION app.end_work_order_shares() FROM PUBLIC;

UPDATE public.shared_tracking_sessions s SET is_active = false, location_stopped_at = coalesce(s.location_stopped_at, now())
FROM public.trips t
WHERE t.id = s.trip_id AND s.is_active AND t.status IN ('completed', 'cancelled');
