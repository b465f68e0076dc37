-- A Gmail connection and the sealed copy of its tokens for the server's jobs, and a recurring
-- schedule with automatic e-mail and the sealed copy of its delivery, are each stored in one
-- transaction: both or neither. Without this a connection or schedule could be stored while its
-- sealed copy was refused, and the caller be told of a failure for what was in fact saved.
-- Both run as the caller; the procedures they call check the caller, company and role.

CREATE OR REPLACE FUNCTION public.store_gmail_connection_sealed(p_user_id uuid, p_company_id uuid, p_connection jsonb,
    p_sealed text)
RETURNS void
LANGUAGE plpgsql SECURITY INVOKER
SET search_path = ''
AS $$
BEGIN
  PERFORM public.store_gmail_connection(p_user_id, p_company_id, p_connection);
  PERFORM public.store_gmail_sender_seal(p_sealed);
END
$$;
REVOKE ALL ON FUNCTION public.store_gmail_connection_sealed(uuid, uuid, jsonb, text) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.store_gmail_connection_sealed(uuid, uuid, jsonb, text) TO authenticated;

CREATE OR REPLACE FUNCTION public.save_recurring_invoice_sealed(
    p_name text, p_billing_day integer, p_start_date date, p_end_date date, p_is_proforma boolean,
    p_auto_email boolean, p_language text, p_recipient_email text, p_email_subject text, p_email_body text,
    p_pdf_template_path text, p_numbering_mode text, p_minimum_number bigint, p_source_invoice_id uuid,
    p_source_updated_at timestamptz, p_id uuid, p_expected_updated_at timestamptz, p_delivery_sealed text)
RETURNS jsonb
LANGUAGE plpgsql SECURITY INVOKER
SET search_path = ''
AS $$
DECLARE
  saved jsonb;
BEGIN
  IF coalesce(p_auto_email, false) AND coalesce(p_delivery_sealed, '') = '' THEN
    RAISE EXCEPTION 'A sealed delivery is required for automatic e-mail' USING ERRCODE = '22023';
  END IF;
  saved := public.save_recurring_invoice(p_name, p_billing_day, p_start_date, p_end_date, p_is_proforma, p_auto_email,
    p_language, p_recipient_email, p_email_subject, p_email_body, p_pdf_template_path, p_numbering_mode,
    p_minimum_number, p_source_invoice_id, p_source_updated_at, p_id, p_expected_updated_at);
  IF coalesce(p_auto_email, false) THEN
    PERFORM public.store_recurring_invoice_delivery_seal((saved ->> 'id')::uuid, p_delivery_sealed);
  END IF;
  RETURN saved;
END
$$;
REVOKE ALL ON FUNCTION public.save_recurring_invoice_sealed(text, integer, date, date, boolean, boolean, text, text,
    text, text, text, text, bigint, uuid, timestamptz, uuid, timestamptz, text) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.save_recurring_invoice_sealed(text, integer, date, date, boolean, boolean, text, text,
    text, text, text, text, bigint, uuid, timestamptz, uuid, timestamptz, text) TO authenticated;
