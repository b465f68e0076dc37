-- A work order's arrival geofence tells of the truck's arrival once: when the truck leaves and
-- enters again after its links were stamped, the members get no second entry notification (the
-- server's monitor keeps the first arrival time and sends no second e-mail either). A geofence of
-- no work order, or one whose links are not all stamped yet, tells of every entry as before; the
-- events keep the order and names of migration 5061.

CREATE OR REPLACE FUNCTION app.notify_truck_geofence_change() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  before_ids uuid[] := CASE WHEN TG_OP = 'UPDATE' THEN coalesce(OLD.inside_geofence_ids, '{}') ELSE '{}' END;
  after_ids uuid[] := coalesce(NEW.inside_geofence_ids, '{}');
  changed_at text := (extract(epoch FROM NEW.updated_at) * 1000000)::bigint::text;
  event record;
  truck record;
  position integer := 0;
BEGIN
  SELECT t.plate_number INTO truck FROM public.trucks t
  WHERE t.id = NEW.truck_id AND t.company_id = NEW.company_id;
  FOR event IN
    SELECT g.id, g.name, changes.kind
    FROM (SELECT a.id, 'enter' AS kind, 1 AS grp, a.ord FROM unnest(after_ids) WITH ORDINALITY AS a(id, ord)
          WHERE NOT (a.id = ANY (before_ids))
          UNION ALL
          SELECT b.id, 'exit', 2, b.ord FROM unnest(before_ids) WITH ORDINALITY AS b(id, ord)
          WHERE NOT (b.id = ANY (after_ids))) changes
    JOIN public.geofences g ON g.id = changes.id AND g.company_id = NEW.company_id
    WHERE coalesce((g.alert_settings ->> 'pushNotification')::boolean, true)
      AND CASE changes.kind WHEN 'enter' THEN coalesce((g.alert_settings ->> 'alertOnEnter')::boolean, true)
                            ELSE coalesce((g.alert_settings ->> 'alertOnExit')::boolean, true) END
      AND NOT (changes.kind = 'enter' AND EXISTS (
                 SELECT 1 FROM public.trip_geofence_links l
                 WHERE l.company_id = NEW.company_id AND l.truck_id = NEW.truck_id AND l.geofence_id = g.id AND l.is_active
                 HAVING bool_and(l.triggered_at IS NOT NULL)))
    ORDER BY changes.grp, changes.ord
  LOOP
    PERFORM app.notify_company(NEW.company_id, 'geofence_alert',
      NEW.truck_id::text || ':' || event.id::text || ':' || event.kind || ':' || changed_at,
      event.id::text,
      jsonb_build_object('event_type', event.kind, 'geofence_id', event.id::text, 'geofence_name', event.name,
                         'truck_id', NEW.truck_id::text, 'plate_number', truck.plate_number),
      NEW.updated_at + make_interval(secs => position / 1000000.0));
    position := position + 1;
  END LOOP;
  RETURN NEW;
END
$$;
REVOKE ALL ON FUNCTION app.notify_truck_geofence_change() FROM PUBLIC;
